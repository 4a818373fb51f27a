// CZEBTimer: the scope-bound step timer, and the registry of contexts by key.
#include <ZEBError/ZEBTimer.h>

#include "../LibraryLifetime.h"
#include "TimerContext.h"
#include "TimerLog.h"

#include <cstdint>
#include <map>
#include <memory>

namespace {

using zeb::timing::TimerLockGuard;

// One context per key that has an open timer. Built before the attach routine
// creates g_TimerLock and destroyed after detach has closed the timers (the
// priority orders it before the id-timer map and the attach object); contexts
// still open then are dropped without a report.
class TimerContextRegistry {
public:
  TimerContextRegistry() = default;
  TimerContextRegistry(const TimerContextRegistry &) = delete;
  TimerContextRegistry &operator=(const TimerContextRegistry &) = delete;
  // Frees the open contexts whatever timer objects still refer to them: after
  // detach no timer object touches its context again, and an object left
  // behind by an unloaded library never runs its destructor.
  ~TimerContextRegistry() {
    for (auto &[key, context] : m_Contexts)
      delete context;
  }
  std::map<std::int32_t, CTimerContext *> m_Contexts;
};

TimerContextRegistry g_TimerContexts ZEB_INIT_PRIORITY(ZEB_PRIORITY_TIMER_CONTEXTS);

// The calling thread's id is the key of every default timer.
int ThreadKey() { return static_cast<int>(zeb::platform::GetCurrentThreadId()); }

} // namespace

CZEBTimer::CZEBTimer(char *name, int key)
    : m_Key(key != 0 ? key : ThreadKey()), m_Context(nullptr) {
  // Held from the first step to the last, so that no other thread can end
  // and remove the context between its lookup and the opening.
  TimerLockGuard lock;
  if (!lock.Held())
    return;
  // A null name is taken as empty text.
  const char *timerName = name ? name : "";
  auto &contexts = g_TimerContexts.m_Contexts;
  auto found = contexts.find(m_Key);
  if (found != contexts.end()) {
    found->second->OpenTimer(timerName);
    m_Context = found->second;
  } else {
    // A new context enters the registry only once its timer is open, so a
    // failed allocation leaves nothing behind.
    auto context = std::make_unique<CTimerContext>();
    context->OpenTimer(timerName);
    contexts.emplace(m_Key, context.get());
    m_Context = context.release();
  }
  ++m_Context->m_References;
}

CZEBTimer::CZEBTimer(const CZEBTimer &other) : m_Key(other.m_Key), m_Context(nullptr) {
  TimerLockGuard lock;
  if (!lock.Held() || !other.m_Context)
    return;
  m_Context = other.m_Context;
  ++m_Context->m_References;
}

CZEBTimer &CZEBTimer::operator=(const CZEBTimer &other) {
  // Member-wise: neither opens nor closes a timer.
  TimerLockGuard lock;
  if (this == &other || !lock.Held())
    return *this;
  if (other.m_Context)
    ++other.m_Context->m_References;
  ReleaseTimerContext(m_Context);
  m_Key = other.m_Key;
  m_Context = other.m_Context;
  return *this;
}

void CZEBTimer::AddEntry(char *text) {
  TimerLockGuard lock;
  if (lock.Held() && m_Context && !m_Context->m_Discarded)
    m_Context->RecordEntry(text);
}

CZEBTimer::~CZEBTimer() {
  TimerLockGuard lock;
  // After detach the registry is about to drop every context on its own.
  if (!lock.Held() || !m_Context)
    return;
  CTimerContext *context = m_Context;
  // A copy whose context has already been reported has nothing left to close.
  if (!context->m_Discarded) {
    context->CloseTimer();
    if (context->m_Depth == 0) {
      context->WriteReport();
      context->Reset();
      auto &contexts = g_TimerContexts.m_Contexts;
      auto found = contexts.find(m_Key);
      if (found != contexts.end() && found->second == context)
        contexts.erase(found);
      context->m_Discarded = true;
      ReleaseTimerContext(context); // the registry's reference
    }
  }
  ReleaseTimerContext(context);
}
