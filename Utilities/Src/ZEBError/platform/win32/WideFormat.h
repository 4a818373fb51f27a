// Windows: the runtime library's own wide formatting and narrow-to-wide
// conversion (msvcrt; the library is built with __USE_MINGW_ANSI_STDIO=0 so
// that %s is wide and %S narrow), brought into namespace zeb::platform.
//
// The one thing added is the refusal that the Linux engine makes too: a
// format with %n (which would write through an argument) or with a width or
// precision beyond INT_MAX is refused with -1 before the runtime sees it, so
// that a format string can never write to memory and both builds agree.
#pragma once

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <wchar.h>

namespace zeb::platform {

using ::mbstowcs;

namespace win32_format {

// Reads decimal digits; false when the number passes INT_MAX.
inline bool SkipNumber(const wchar_t *&p) {
  unsigned long long value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - L'0');
    if (value > INT_MAX)
      return false;
  }
  return true;
}

// True when the runtime may format `format`.
inline bool Accepted(const wchar_t *format) {
  if (!format)
    return false;
  for (const wchar_t *p = format; *p;) {
    if (*p++ != L'%')
      continue;
    if (*p == L'%') {
      ++p;
      continue;
    }
    while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0')
      ++p;
    if (*p == L'*')
      ++p;
    if (!SkipNumber(p))
      return false;
    if (*p == L'.') {
      ++p;
      if (*p == L'*')
        ++p;
      else if (!SkipNumber(p))
        return false;
    }
    // Sizes: h l L w I z t j, and the digits of I32 and I64.
    while (*p && wcschr(L"hlLwIztj0123456789", *p))
      ++p;
    if (*p == L'n')
      return false;
    if (*p)
      ++p;
  }
  return true;
}

} // namespace win32_format

// The number of units that `format` gives, without the terminator; -1 when
// refused.
inline int _vscwprintf(const wchar_t *format, va_list args) {
  return win32_format::Accepted(format) ? ::_vscwprintf(format, args) : -1;
}

// Writes at most `count` units (see the runtime's _vsnwprintf); a refused
// format leaves an empty text and gives -1.
inline int _vsnwprintf(wchar_t *buffer, std::size_t count, const wchar_t *format, va_list args) {
  if (!win32_format::Accepted(format)) {
    if (buffer && count)
      buffer[0] = 0;
    return -1;
  }
  return ::_vsnwprintf(buffer, count, format, args);
}

// The runtime's vswprintf without a count: the buffer must have room for the
// text and its terminator; a null buffer holds nothing (-1).
inline int vswprintf(wchar_t *buffer, const wchar_t *format, va_list args) {
  if (!buffer)
    return -1;
  return _vsnwprintf(buffer, INT_MAX, format, args);
}

} // namespace zeb::platform
