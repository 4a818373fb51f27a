// Windows: the process around the library.
#pragma once

// DllMain orders the attach and detach work around the static objects.
#define ZEB_INIT_PRIORITY(n)

namespace zeb::platform {

// Each text is a debugger message of its own: nothing is gathered.
constexpr bool kDebuggerOutputIsStream = false;

// A Windows process is never copied: there is nothing to register.
inline void AtProcessCopy(void (*)(), void (*)(), void (*)()) {}

} // namespace zeb::platform
