// Windows: the runtime library's own formatting and narrow-to-wide
// conversion (msvcrt; the library is built with __USE_MINGW_ANSI_STDIO=0 so
// that %s is text of the format's own width and %S of the other), brought
// into namespace zeb::platform.
//
// The one thing added is the refusal that the Linux engine makes too: a
// format with %n in any form (which would write through an argument) or with
// a width or precision beyond INT_MAX is refused with -1 before the runtime
// sees it, so that a format string can never write to memory and both builds
// agree. The directives are read by the same scanner as the Linux engine's.
#pragma once

#include "../FormatDirective.h"

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <stdio.h>
#include <wchar.h>

namespace zeb::platform {

using ::mbstowcs;

// The number of units that `format` gives, without the terminator; -1 when
// refused.
inline int _vscwprintf(const wchar_t *format, va_list args) {
  return format::Usable(format) ? ::_vscwprintf(format, args) : -1;
}

// Writes at most `count` units (see the runtime's _vsnwprintf); a refused
// format leaves an empty text and gives -1.
inline int _vsnwprintf(wchar_t *buffer, std::size_t count, const wchar_t *format, va_list args) {
  if (!format::Usable(format)) {
    if (buffer && count)
      buffer[0] = 0;
    return -1;
  }
  return ::_vsnwprintf(buffer, count, format, args);
}

// The narrow counterpart of _vsnwprintf, with the same refusals.
inline int _vsnprintf(char *buffer, std::size_t count, const char *format, va_list args) {
  if (!format::Usable(format)) {
    if (buffer && count)
      buffer[0] = 0;
    return -1;
  }
  return ::_vsnprintf(buffer, count, format, args);
}

} // namespace zeb::platform
