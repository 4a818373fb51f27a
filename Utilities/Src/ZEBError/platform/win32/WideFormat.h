// Windows: the runtime library's own wide formatting and narrow-to-wide
// conversion (msvcrt), brought into namespace zeb::platform.
#pragma once

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <wchar.h>

namespace zeb::platform {

using ::_vscwprintf;
using ::_vsnwprintf;
using ::mbstowcs;

// The runtime's vswprintf without a count: the buffer must have room for the
// text and its terminator.
inline int vswprintf(wchar_t *buffer, const wchar_t *format, va_list args) {
  return ::_vsnwprintf(buffer, INT_MAX, format, args);
}

} // namespace zeb::platform
