// Windows: the screen-saver flag, thread execution state and system metrics
// are the real user32 and kernel32 calls.
#pragma once

#include <windows.h>

namespace zeb::platform {

// A lock that needs no start-up code (constant-initialized), for state that
// must work as soon as the library is mapped.
class StaticLock {
public:
  constexpr StaticLock() = default;
  StaticLock(const StaticLock &) = delete;
  StaticLock &operator=(const StaticLock &) = delete;
  void lock() { AcquireSRWLockExclusive(&m_Lock); }
  void unlock() { ReleaseSRWLockExclusive(&m_Lock); }

private:
  SRWLOCK m_Lock = SRWLOCK_INIT;
};

using ::EXECUTION_STATE;
using ::GetSystemMetrics;
using ::SetThreadExecutionState;
using ::SystemParametersInfoW;

} // namespace zeb::platform
