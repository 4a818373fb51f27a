// The Windows runtime's wide formatting on 16-bit text. glibc's wide printf
// works on 32-bit wchar_t and reads %s as a narrow string, so the library has
// its own small engine with the Windows meaning of every directive:
//
//   %s %c      a wide (16-bit) string / character; %S %C a narrow one
//   %hs %hc    narrow, %ls %lc %ws %wc wide, whatever the conversion's case
//   %d %i %u %o %x %X, with the sizes h (16 bits), l (32 bits, as a Windows
//              long), ll I64 j (64 bits), I z t (pointer-sized), I32 (32 bits)
//   %e %E %f %g %G %a %A   doubles (an L size still means a double), three
//              exponent digits at least, halves rounded away from zero,
//              infinities and NaNs as 1.#INF, 1.#QNAN and -1.#IND
//   %p         the pointer as 2 * sizeof(void *) upper-case hex digits
//   flags - + space # 0, width and precision as digits or *
//
// Narrow text (%S, %C and mbstowcs) is read as the runtime's "C" locale reads
// it: each byte becomes the 16-bit unit of the same value.
//
// A directive the runtime does not know writes its conversion character;
// "%%" writes "%". %n, which would write through an argument, is refused:
// the call fails with -1.
#pragma once

#include "Types.h"

#include <cstdarg>
#include <cstddef>

namespace zeb::platform {

// The number of units that `format` applied to `args` gives, without the
// terminator; -1 for a null or refused format or a text longer than INT_MAX.
int _vscwprintf(const WCHAR *format, va_list args);

// Writes the text and its terminator into `buffer`, which must have room for
// them (size it with _vscwprintf). Returns the units written without the
// terminator, or -1 as _vscwprintf; on -1 `buffer` holds an empty text.
int vswprintf(WCHAR *buffer, const WCHAR *format, va_list args);

// Writes at most `count` units. A shorter text gets its terminator and its
// length is returned; a text of exactly `count` units is written without a
// terminator and `count` is returned; a longer one is cut to `count` units
// without a terminator and -1 is returned. -1 as well for a refused format.
int _vsnwprintf(WCHAR *buffer, std::size_t count, const WCHAR *format, va_list args);

// Converts narrow text in the "C" locale (byte to unit of the same value).
// Writes at most `count` units, the terminator included when it fits, and
// returns the units converted without the terminator. With a null `dest`
// it returns the length that a conversion would give and writes nothing.
std::size_t mbstowcs(WCHAR *dest, const char *source, std::size_t count);

} // namespace zeb::platform
