// A recording stand-in for the platform calls that the counting logic makes
// (SystemParametersInfoW for the screen-saver flag, SetThreadExecutionState).
// It models one screen-saver flag for the desktop and one execution state per
// thread, and records every call with the thread that made it.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

struct Call {
  enum Kind { GetScreenSaver, SetScreenSaver, SetExecutionState } kind;
  unsigned value; // SET: uiParam; execution state: the flags; GET: the flag reported
  std::thread::id thread;
  bool operator==(const Call &) const = default;
};

// Starts a new record with the screen saver active or not; readFails makes
// the flag unreadable (the call fails and leaves the caller's BOOL alone).
void Reset(bool screenSaverActive, bool readFails = false);
std::vector<Call> TakeCalls();
bool ScreenSaverActive();
// The execution state last set by that thread (ES_CONTINUOUS when none).
zeb::platform::EXECUTION_STATE ExecutionStateOf(std::thread::id thread);
// Runs once, on the next SetThreadExecutionState, before it is recorded.
void OnNextExecutionState(std::function<void()> hook);
// Stops one call at its entry until opened, to force an interleaving.
class Gate {
public:
  // True once a call has reached the gate, false if none did within `wait`.
  bool WaitReached(std::chrono::milliseconds wait);
  void Open();
  void Pass(); // called by the stopped call

private:
  std::mutex m_Lock;
  std::condition_variable m_Change;
  bool m_Reached = false;
  bool m_Open = false;
};
// The next SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active) stops at the gate.
std::shared_ptr<Gate> StopNextSet(unsigned active);

// Each call yields to other threads, which widens race windows.
void SetYield(bool yield);

// Short forms of the calls, for expected sequences on the calling thread.
Call Get(bool reported);
Call Set(unsigned active);
Call Hold();
Call Release();

} // namespace fake
