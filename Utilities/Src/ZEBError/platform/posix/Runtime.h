// The runtime library's formatting and clock-text functions with their
// Microsoft meaning.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace zeb::platform {

// Formats into `buffer`, writing at most `count` characters. A text shorter
// than `count` is zero-terminated and its length returned; a text of exactly
// `count` characters is written without terminator and `count` returned; a
// longer one is cut to `count` characters, without terminator, and -1 returned.
int _vsnprintf(char *buffer, std::size_t count, const char *format, va_list args);

// The local date as "MM/DD/YY" and the local time as "HH:MM:SS" (24 hours),
// into buffers of at least 9 characters. Both return `buffer`.
char *_strdate(char *buffer);
char *_strtime(char *buffer);

} // namespace zeb::platform
