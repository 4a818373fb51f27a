// User and power services of the system-state subsystem: the screen-saver
// flag, the calling thread's execution state and the remote-session metric.
// On Linux they talk D-Bus to the desktop's services, as desktops do:
// org.freedesktop.ScreenSaver on the session bus, org.freedesktop.login1 on
// the system bus.
#pragma once

#include "Types.h"

#include <mutex>

namespace zeb::platform {

// A lock that needs no start-up code (constant-initialized), for state that
// must work as soon as the library is mapped.
class StaticLock {
public:
  constexpr StaticLock() = default;
  StaticLock(const StaticLock &) = delete;
  StaticLock &operator=(const StaticLock &) = delete;
  void lock() { m_Mutex.lock(); }
  void unlock() { m_Mutex.unlock(); }

private:
  std::mutex m_Mutex;
};

using EXECUTION_STATE = DWORD;

constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;

constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
constexpr EXECUTION_STATE ES_AWAYMODE_REQUIRED = 0x00000040;
constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

constexpr int SM_REMOTESESSION = 0x1000;

// The screen-saver actions only; any other action fails (FALSE).
// SPI_GETSCREENSAVEACTIVE: *(BOOL *)pvParam becomes TRUE when the desktop's
// screen-saver service is there and this process holds no inhibition, FALSE
// while it holds one; with no session bus or no service the call fails and
// leaves *pvParam as it was.
// SPI_SETSCREENSAVEACTIVE: uiParam 0 takes the process's one inhibition,
// nonzero gives it back. fWinIni is ignored: nothing is written to a profile,
// and the inhibition ends with the process at the latest.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void *pvParam, UINT fWinIni);

// The calling thread's continuous requirement. ES_CONTINUOUS with
// ES_SYSTEM_REQUIRED holds an "idle:sleep" block inhibitor from logind, with
// ES_DISPLAY_REQUIRED alone an "idle" one; the inhibitor is a file descriptor
// owned by the calling thread and closed when that thread sets another state
// or ends. ES_CONTINUOUS alone releases the thread's hold. Without
// ES_CONTINUOUS nothing lasting changes. Returns the thread's previous state,
// or 0 when the hold could not be taken (the previous state then stays).
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE esFlags);

// SM_REMOTESESSION: nonzero when the caller's logind session (found by PID,
// else by XDG_SESSION_ID) is remote; when logind cannot say, nonzero in an
// xrdp or SSH session (XRDP_SESSION, SSH_CONNECTION). Every other index gives 0.
int GetSystemMetrics(int nIndex);

} // namespace zeb::platform
