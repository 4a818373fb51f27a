// Counted holds on the screen saver and on system sleep. The counters are
// changed only by atomic increment and decrement that return the new value
// (each a full barrier), so exactly one caller is the first and one the last
// of each run of requests; the calls in between only count and take no lock.
#include <ZEBError/ZEBSystemState.h>

#include "../platform/Platform.h"

#include <atomic>
#include <mutex> // std::lock_guard

using namespace zeb::platform;

namespace {

ZEB_LONG Increment(ZEB_LONG &counter) {
  return std::atomic_ref<ZEB_LONG>(counter).fetch_add(1) + 1;
}
ZEB_LONG Decrement(ZEB_LONG &counter) {
  return std::atomic_ref<ZEB_LONG>(counter).fetch_sub(1) - 1;
}
ZEB_LONG Read(const ZEB_LONG &counter) {
  return std::atomic_ref<ZEB_LONG>(const_cast<ZEB_LONG &>(counter)).load();
}

// Lowers a restore count that is above zero, in one atomic step, so that two
// last Enables of overlapping runs can never both spend the same restore.
bool SpendRestore(ZEB_LONG &owed) {
  std::atomic_ref<ZEB_LONG> counter(owed);
  ZEB_LONG value = counter.load();
  while (value > 0)
    if (counter.compare_exchange_weak(value, value - 1))
      return true;
  return false;
}

// The screen saver is one setting for the whole desktop, read and then set by
// two calls. The first Disable, the last Enable and Force of a run hold this
// lock around those calls and decide under it, so that the switch-off of a
// new run and the restore of the previous one cannot interleave and leave the
// screen saver off with nothing held. Counting itself stays lock-free.
// An SRW lock on Windows, where MinGW's std::mutex has no constant initializer.
constinit StaticLock g_ScreenSaverSwitch;

// The counters have one entry per state; any other value touches nothing.
bool IsState(CZEBSystemState::E_STATE state) {
  return state == CZEBSystemState::STATE_SCREENSAVER || state == CZEBSystemState::STATE_SLEEP;
}

} // namespace

// Defined here, where m_Singleton is, and emitted although every use is
// evaluated at compile time: it is exported with the class.
[[gnu::used, gnu::visibility("default")]] constexpr CZEBSystemState::CZEBSystemState()
    : m_DisableCount(), m_RestoreCount() {}

constinit CZEBSystemState CZEBSystemState::m_Singleton;

CZEBSystemState::~CZEBSystemState() {}

CZEBSystemState::CZEBSystemState(const CZEBSystemState &other) {
  for (int s = 0; s < 2; ++s) {
    m_DisableCount[s] = Read(other.m_DisableCount[s]);
    m_RestoreCount[s] = Read(other.m_RestoreCount[s]);
  }
}

CZEBSystemState &CZEBSystemState::operator=(const CZEBSystemState &other) {
  for (int s = 0; s < 2; ++s) {
    m_DisableCount[s] = Read(other.m_DisableCount[s]);
    m_RestoreCount[s] = Read(other.m_RestoreCount[s]);
  }
  return *this;
}

void CZEBSystemState::Disable(E_STATE state) {
  if (!IsState(state))
    return;
  ZEB_LONG &count = m_Singleton.m_DisableCount[state];
  ZEB_LONG &owed = m_Singleton.m_RestoreCount[state];
  const ZEB_LONG n = Increment(count);
  if (state == STATE_SLEEP) {
    // Every Disable of sleep holds the calling thread; the first one owes the release.
    EnableSleep_thread(false);
    if (n == 1)
      Increment(owed);
    return;
  }
  if (n != 1)
    return;
  std::lock_guard guard(g_ScreenSaverSwitch);
  // The run may already be over (its request released on another thread);
  // then there is nothing to switch off. A restore is owed only when the
  // screen saver was active before.
  if (Read(count) > 0 && EnableScreenSaver(false))
    Increment(owed);
}

bool CZEBSystemState::Enable(E_STATE state) {
  if (!IsState(state))
    return false;
  ZEB_LONG &count = m_Singleton.m_DisableCount[state];
  ZEB_LONG &owed = m_Singleton.m_RestoreCount[state];
  const ZEB_LONG n = Decrement(count);
  if (n != 0) {
    // Not the last release (or one too many): sleep is still released for the
    // calling thread, whose own hold is the only one it can change.
    if (state == STATE_SLEEP)
      EnableSleep_thread(true);
    return false;
  }
  if (state == STATE_SLEEP) {
    if (!SpendRestore(owed))
      return false;
    EnableSleep_thread(true);
    return true;
  }
  std::lock_guard guard(g_ScreenSaverSwitch);
  // A new run that began meanwhile finds the screen saver still off and
  // takes over the restore that is owed.
  if (Read(count) != 0 || !SpendRestore(owed))
    return false;
  EnableScreenSaver(true);
  return true;
}

void CZEBSystemState::Force(E_STATE state) {
  if (!IsState(state))
    return;
  if (state == STATE_SLEEP) {
    EnableSleep_thread(Read(m_Singleton.m_DisableCount[state]) == 0);
    return;
  }
  std::lock_guard guard(g_ScreenSaverSwitch);
  EnableScreenSaver(Read(m_Singleton.m_DisableCount[state]) == 0);
}

bool CZEBSystemState::EnableScreenSaver(bool enable) {
  // The result of either call is not used: a failed read leaves the flag
  // FALSE, which reads as inactive.
  BOOL active = FALSE;
  SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, enable ? 1 : 0, nullptr, 0);
  return active != FALSE;
}

bool CZEBSystemState::EnableSleep_thread(bool enable) {
  SetThreadExecutionState(enable ? ES_CONTINUOUS
                                 : ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
  return true;
}
