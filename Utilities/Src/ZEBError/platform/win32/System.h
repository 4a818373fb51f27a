// Windows: the screen-saver flag, thread execution state and system metrics
// are the real user32 and kernel32 calls.
#pragma once

#include <windows.h>

namespace zeb::platform {

using ::EXECUTION_STATE;
using ::GetSystemMetrics;
using ::SetThreadExecutionState;
using ::SystemParametersInfoW;

} // namespace zeb::platform
