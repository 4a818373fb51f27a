// The Windows runtime's formatting, narrow and wide, on 16-bit wide text.
// glibc's printf family works on 32-bit wchar_t, reads %s of a wide format
// as a narrow string and rounds and writes floats its own way, so the library
// has its own small engine with the Windows meaning of every directive (the
// directive is read by ../FormatDirective.h, which the Windows build uses too):
//
//   %s %c      text of the format's own width; %S %C of the other width
//   %hs %hc    narrow, %ls %lc %ws %wc wide, whatever the conversion's case
//   %Z %hZ     a counted narrow string (ANSI_STRING); %wZ %lZ a counted wide
//              one (UNICODE_STRING); lengths in bytes, a null structure or
//              buffer writes "(null)", an odd wide length is refused
//   %d %i %u %o %x %X, with the sizes h (16 bits), l (32 bits, as a Windows
//              long), ll I64 j (64 bits), I z t (pointer-sized), I32 (32 bits)
//   %e %E %f %g %G %a %A   doubles (an L size still means a double), three
//              exponent digits at least, halves rounded away from zero,
//              infinities and NaNs as 1.#INF, 1.#QNAN and -1.#IND
//   %p         the pointer as 2 * sizeof(void *) upper-case hex digits
//   flags - + space # 0, width and precision as digits or *
//
// Text changes width as the runtime's "C" locale does it: each narrow byte
// becomes the 16-bit unit of the same value, and a wide unit up to 0xFF the
// byte of that value. A wide string with a larger unit has no narrow form:
// the narrow text ends after the padding in front of it and the call fails
// with -1; such a character (%C) writes only that padding and the text goes
// on.
//
// A directive the runtime does not know writes its conversion character;
// "%%" writes "%". %n in any form, which would write through an argument, is
// refused: the call fails with -1.
#pragma once

#include "Types.h"

#include <cstdarg>
#include <cstddef>

namespace zeb::platform {

// The number of units that `format` applied to `args` gives, without the
// terminator; -1 for a null or refused format or a text longer than INT_MAX.
int _vscwprintf(const WCHAR *format, va_list args);

// Writes at most `count` units. A shorter text gets its terminator and its
// length is returned; a text of exactly `count` units is written without a
// terminator and `count` is returned; a longer one is cut to `count` units
// without a terminator and -1 is returned. -1 as well for a refused format.
int _vsnwprintf(WCHAR *buffer, std::size_t count, const WCHAR *format, va_list args);

// The narrow counterpart of _vsnwprintf, with the same results: at most
// `count` characters, terminated when shorter, -1 when cut or refused.
int _vsnprintf(char *buffer, std::size_t count, const char *format, va_list args);

// Converts narrow text in the "C" locale (byte to unit of the same value).
// Writes at most `count` units, the terminator included when it fits, and
// returns the units converted without the terminator. With a null `dest`
// it returns the length that a conversion would give and writes nothing.
std::size_t mbstowcs(WCHAR *dest, const char *source, std::size_t count);

} // namespace zeb::platform
