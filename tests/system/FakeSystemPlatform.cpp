/*
 * Replaces SystemParametersInfoW and SetThreadExecutionState with versions that act on one shared,
 * mutex-guarded World: a screen-saver flag, an execution state per thread, and a log of every call
 * with its thread. Tests set the world with Reset, may arm a one-shot hook or gate, run the
 * counting logic, then drain the log with TakeCalls and compare it with sequences built from Get,
 * Set, Hold and Release. Gates and hooks are taken out under the lock and run outside it, so a
 * stopped or reentrant call does not block other threads.
 */
#include "FakeSystemPlatform.h"

#include <map>
#include <mutex>
#include <utility>

using namespace zeb::platform;

namespace fake {
namespace {

struct World {
  std::mutex lock;
  std::vector<Call> calls;
  bool active = true;
  bool readFails = false;
  bool yield = false;
  std::map<std::thread::id, EXECUTION_STATE> threads;
  std::function<void()> hook;
  // gates[0] stops the next set to inactive, gates[1] the next set with any nonzero uiParam; each
  // stops one call only.
  std::shared_ptr<Gate> gates[2];
};

World &TheWorld() {
  static World world;
  return world;
}

// Runs at each faked call's entry, before the lock, so other threads can get in between.
void MaybeYield() {
  if (TheWorld().yield)
    std::this_thread::yield();
}

} // namespace

void Reset(bool screenSaverActive, bool readFails) {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  w.calls.clear();
  w.threads.clear();
  w.active = screenSaverActive;
  w.readFails = readFails;
  w.hook = nullptr;
  w.gates[0] = w.gates[1] = nullptr;
}

std::vector<Call> TakeCalls() {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  return std::exchange(w.calls, {});
}

bool ScreenSaverActive() {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  return w.active;
}

EXECUTION_STATE ExecutionStateOf(std::thread::id thread) {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  auto it = w.threads.find(thread);
  // A thread never seen reads as ES_CONTINUOUS, the same value SetThreadExecutionState seeds for a
  // new thread.
  return it == w.threads.end() ? ES_CONTINUOUS : it->second;
}

void OnNextExecutionState(std::function<void()> hook) {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  w.hook = std::move(hook);
}

bool Gate::WaitReached(std::chrono::milliseconds wait) {
  std::unique_lock guard(m_Lock);
  return m_Change.wait_for(guard, wait, [this] { return m_Reached; });
}

void Gate::Open() {
  std::lock_guard guard(m_Lock);
  m_Open = true;
  m_Change.notify_all();
}

void Gate::Pass() {
  std::unique_lock guard(m_Lock);
  m_Reached = true;
  m_Change.notify_all();
  // Marks reached first so WaitReached wakes, then blocks the calling thread until Open; an Open
  // that came earlier lets it straight through.
  m_Change.wait(guard, [this] { return m_Open; });
}

std::shared_ptr<Gate> StopNextSet(unsigned active) {
  World &w = TheWorld();
  std::lock_guard guard(w.lock);
  // Replaces any earlier gate for the same value.
  return w.gates[active ? 1 : 0] = std::make_shared<Gate>();
}

void SetYield(bool yield) { TheWorld().yield = yield; }

Call Get(bool reported) { return {Call::GetScreenSaver, reported, std::this_thread::get_id()}; }
Call Set(unsigned active) { return {Call::SetScreenSaver, active, std::this_thread::get_id()}; }
Call Hold() { return {Call::SetExecutionState, 0x80000003u, std::this_thread::get_id()}; }
Call Release() { return {Call::SetExecutionState, 0x80000000u, std::this_thread::get_id()}; }

} // namespace fake

// The definitions that the counting logic links against in place of the
// platform layer's.
namespace zeb::platform {

BOOL SystemParametersInfoW(UINT action, UINT uiParam, void *pvParam, UINT fWinIni) {
  fake::World &w = fake::TheWorld();
  fake::MaybeYield();
  if (action == SPI_SETSCREENSAVEACTIVE) {
    std::shared_ptr<fake::Gate> gate;
    {
      std::lock_guard guard(w.lock);
      // Taking the gate out means one call stops at it; Pass runs unlocked, before the set is
      // applied or recorded.
      gate = std::exchange(w.gates[uiParam ? 1 : 0], nullptr);
    }
    if (gate)
      gate->Pass();
  }
  std::lock_guard guard(w.lock);
  if (fWinIni != 0)
    return FALSE; // the counting logic never asks for a profile change
  const auto self = std::this_thread::get_id();
  // With readFails the read logs a 0 and leaves the caller's BOOL untouched, which Show prints as
  // G0.
  if (action == SPI_GETSCREENSAVEACTIVE && pvParam && uiParam == 0) {
    if (w.readFails) {
      w.calls.push_back({fake::Call::GetScreenSaver, 0, self});
      return FALSE;
    }
    *static_cast<BOOL *>(pvParam) = w.active ? TRUE : FALSE;
    w.calls.push_back({fake::Call::GetScreenSaver, w.active ? 1u : 0u, self});
    return TRUE;
  }
  if (action == SPI_SETSCREENSAVEACTIVE && !pvParam) {
    // uiParam 5 sets the flag active but is logged as 5.
    w.active = uiParam != 0;
    w.calls.push_back({fake::Call::SetScreenSaver, uiParam, self});
    return TRUE;
  }
  return FALSE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
  fake::World &w = fake::TheWorld();
  fake::MaybeYield();
  std::function<void()> hook;
  {
    std::lock_guard guard(w.lock);
    // Run unlocked, so the hook may call back into the fake; such a call is recorded before this
    // one.
    hook = std::exchange(w.hook, nullptr);
  }
  if (hook)
    hook();
  std::lock_guard guard(w.lock);
  const auto self = std::this_thread::get_id();
  auto it = w.threads.try_emplace(self, ES_CONTINUOUS).first;
  const EXECUTION_STATE previous = it->second;
  it->second = flags;
  w.calls.push_back({fake::Call::SetExecutionState, flags, self});
  return previous;
}

} // namespace zeb::platform
