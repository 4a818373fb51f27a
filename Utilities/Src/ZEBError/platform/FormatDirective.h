// Reading one printf directive with the Windows runtime's rules, for narrow
// and wide formats alike. The Linux formatting engine formats with it, and
// the Windows build checks formats with it before the runtime sees them, so
// both builds agree on where a directive ends and what it converts:
//
//   %[flags][width][.precision][sizes]conversion
//   flags      - + space # 0, in any order and number
//   width      digits, or '*' (an int argument; negative means '-'), after
//              which further digits still add to the width
//   precision  '.' then digits or '*' (a negative argument means none)
//   sizes      h l ll L w I I32 I64 z t j F N, any number of them; I, z and
//              t are sizes only before an integer conversion or n, otherwise
//              the letter is the conversion itself
//
// "%%" is a directive of its own that writes "%". A '%' met later in a
// directive starts a new one there ("%5%d" is "%d"). A width or precision
// beyond INT_MAX makes the whole format unusable.
#pragma once

#include <climits>
#include <cstddef>

namespace zeb::platform::format {

// What h, l and L said: the last one counts.
enum class Size { Default, Short, Long };

struct Directive {
  bool left = false;  // '-'
  bool plus = false;  // '+'
  bool space = false; // ' '
  bool alt = false;   // '#'
  bool zero = false;  // '0'
  std::size_t width = 0;
  long long precision = -1; // -1: none given
  Size size = Size::Default;
  bool wide64 = false;     // ll, I64, j: 64 bits, stronger than h
  bool native = false;     // I, z, t: pointer-sized
  bool wideText = false;   // w: a wide string, character or counted string
  char32_t conversion = 0; // 0: the format ended inside the directive
};

enum class Scan {
  Ok,
  TooLarge, // a width or precision beyond INT_MAX
};

namespace detail {

constexpr std::size_t kMaxField = INT_MAX;

// A format unit as a code value: narrow units are bytes.
inline char32_t At(const char16_t *p) { return *p; }
inline char32_t At(const char *p) { return static_cast<unsigned char>(*p); }
inline char32_t At(const wchar_t *p) { return static_cast<char32_t>(*p); }

inline bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

inline bool TakesNativeSize(char32_t c) {
  return c == U'd' || c == U'i' || c == U'o' || c == U'u' || c == U'x' || c == U'X' || c == U'n';
}

// Adds decimal digits to `value`; false when it passes kMaxField.
template <typename Char> bool ReadNumber(const Char *&p, std::size_t &value) {
  for (; IsDigit(At(p)); ++p) {
    value = value * 10 + static_cast<std::size_t>(At(p) - U'0');
    if (value > kMaxField)
      return false;
  }
  return true;
}

template <typename Char> void ReadSizes(const Char *&p, Directive &d) {
  for (;;) {
    switch (At(p)) {
    case U'h':
      d.size = Size::Short;
      ++p;
      continue;
    case U'l':
      if (At(p + 1) == U'l') {
        d.wide64 = true;
        p += 2;
      } else {
        d.size = Size::Long;
        ++p;
      }
      continue;
    case U'L':
      d.size = Size::Default;
      ++p;
      continue;
    case U'w':
      d.wideText = true;
      ++p;
      continue;
    case U'j':
      d.wide64 = true;
      ++p;
      continue;
    case U'F': // far and near pointers: nothing on a flat memory model
    case U'N':
      ++p;
      continue;
    case U'I':
      if (At(p + 1) == U'6' && At(p + 2) == U'4') {
        d.wide64 = true;
        p += 3;
        continue;
      }
      if (At(p + 1) == U'3' && At(p + 2) == U'2') {
        p += 3;
        continue;
      }
      [[fallthrough]];
    case U'z':
    case U't':
      if (!TakesNativeSize(At(p + 1)))
        return;
      d.native = true;
      ++p;
      continue;
    default:
      return;
    }
  }
}

} // namespace detail

// Reads the directive that starts just after a '%' at `p`. `star()` is
// called for each '*' and gives its int argument, in format order. On Ok,
// `p` is left on the conversion character (or on the terminator, when the
// format ends inside the directive).
template <typename Char, typename Star>
Scan ScanDirective(const Char *&p, Directive &d, Star &&star) {
  using detail::At;
  d = Directive{};
  if (At(p) == U'%') { // "%%"
    d.conversion = U'%';
    return Scan::Ok;
  }
  for (;; ++p) {
    const char32_t c = At(p);
    if (c == U'-')
      d.left = true;
    else if (c == U'+')
      d.plus = true;
    else if (c == U' ')
      d.space = true;
    else if (c == U'#')
      d.alt = true;
    else if (c == U'0')
      d.zero = true;
    else
      break;
  }
  if (At(p) == U'*') {
    long long width = star();
    if (width < 0) {
      d.left = true;
      width = -width;
    }
    if (width > static_cast<long long>(detail::kMaxField))
      return Scan::TooLarge;
    d.width = static_cast<std::size_t>(width);
    ++p;
  }
  if (!detail::ReadNumber(p, d.width))
    return Scan::TooLarge;
  if (At(p) == U'.') {
    ++p;
    if (At(p) == U'*') {
      const int precision = star();
      d.precision = precision < 0 ? -1 : precision;
      ++p;
    } else {
      std::size_t precision = 0;
      if (!detail::ReadNumber(p, precision))
        return Scan::TooLarge;
      d.precision = static_cast<long long>(precision);
    }
  }
  detail::ReadSizes(p, d);
  d.conversion = At(p);
  // A '%' after flags, width, precision or sizes starts the directive
  // afresh; what its '*' took stays taken.
  if (d.conversion == U'%')
    return ScanDirective(++p, d, star);
  return Scan::Ok;
}

// True when `format` may be handed to a formatter: it is not null, has no
// %n in any form (which would write through an argument) and no width or
// precision beyond INT_MAX.
template <typename Char> bool Usable(const Char *format) {
  if (!format)
    return false;
  for (const Char *p = format; *p;) {
    if (detail::At(p++) != U'%')
      continue;
    Directive d;
    if (ScanDirective(p, d, [] { return 0; }) != Scan::Ok || d.conversion == U'n')
      return false;
    if (d.conversion == 0)
      break;
    ++p;
  }
  return true;
}

} // namespace zeb::platform::format
