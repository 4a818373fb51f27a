// Floating-point conversions of the formatting engine (narrow and wide), as the Windows
// runtime writes them: at least three exponent digits, halves of the exact
// binary value rounded away from zero, and infinities and NaNs as the digit
// strings "1#INF", "1#QNAN" and (negative NaNs) "1#IND", which then pass
// through the same precision and rounding as real digits ("%.2f" of an
// infinity is "1.#J").
#include "WideFormatOutput.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace zeb::platform::wide_format {
namespace {

// A decimal digit string: value = 0.d0d1d2... * 10^(exponent + 1), or a
// special value's characters in place of digits. Empty digits mean zero.
struct Digits {
  std::string digits;
  int exponent = 0;
  bool special = false;

  char At(long long index) const {
    return index >= 0 && index < static_cast<long long>(digits.size()) ? digits[index] : '0';
  }
  // The digit of the place 10^place.
  char Place(long long place) const { return At(exponent - place); }
};

// The exact decimal expansion of a finite, non-negative double: no double
// has more than 767 significant digits.
Digits ExactDigits(double magnitude) {
  char text[800];
  auto result =
      std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::scientific, 767);
  Digits d;
  const char *e = static_cast<const char *>(std::memchr(text, 'e', result.ptr - text));
  d.digits.reserve(static_cast<std::size_t>(e - text));
  for (const char *p = text; p < e; ++p)
    if (*p >= '0' && *p <= '9')
      d.digits += *p;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0')
    d.digits.pop_back();
  if (d.digits == "0")
    d.exponent = 0;
  return d;
}

// Keeps the first `keep` digits, rounding up when the first one dropped is
// 5 or more: the digits are exact, so that is half away from zero.
void Round(Digits &d, long long keep) {
  if (keep >= static_cast<long long>(d.digits.size()))
    return;
  bool up = keep >= 0 && d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(keep < 0 ? 0 : static_cast<std::size_t>(keep));
  if (!up)
    return;
  long long i = keep - 1;
  for (; i >= 0 && d.digits[i] == '9' && !d.special; --i)
    d.digits[i] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

// A formatted number: `head`, then `zeros` zeros (a long precision costs no
// memory), then `tail` (the exponent).
struct Body {
  std::string head;
  std::size_t zeros = 0;
  std::string tail;
};

std::string Exponent(long long exponent, char letter, int minDigits) {
  std::string text(1, letter);
  text += exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits)
    text.append(minDigits - digits.size(), '0');
  return text + digits;
}

// `count` fraction digits starting at digit index `first`.
void AppendFraction(Body &body, const Digits &d, long long first, long long count) {
  long long stored = static_cast<long long>(d.digits.size()) - first;
  long long explicitCount = stored < 0 ? 0 : (stored < count ? stored : count);
  for (long long i = 0; i < explicitCount; ++i)
    body.head += d.At(first + i);
  body.zeros = static_cast<std::size_t>(count - explicitCount);
}

// Fixed notation with `precision` decimals; d is already rounded.
Body Fixed(const Digits &d, long long precision, bool point) {
  Body body;
  for (long long place = d.exponent < 0 ? 0 : d.exponent; place >= 0; --place)
    body.head += d.Place(place);
  if (precision > 0 || point)
    body.head += '.';
  if (d.exponent + 1 < 0) {
    long long leading = -(d.exponent + 1) < precision ? -(d.exponent + 1) : precision;
    body.head.append(static_cast<std::size_t>(leading), '0');
    AppendFraction(body, d, 0, precision - leading);
  } else {
    AppendFraction(body, d, d.exponent + 1, precision);
  }
  return body;
}

// Scientific notation's mantissa with `precision` decimals; d is rounded.
Body Mantissa(const Digits &d, long long precision, bool point) {
  Body body;
  body.head = d.At(0);
  if (precision > 0 || point)
    body.head += '.';
  AppendFraction(body, d, 1, precision);
  return body;
}

// %g without '#': no trailing zeros after the point, and no bare point.
void StripZeros(Body &body) {
  if (body.head.find('.') == std::string::npos)
    return;
  body.zeros = 0;
  while (body.head.back() == '0')
    body.head.pop_back();
  if (body.head.back() == '.')
    body.head.pop_back();
}

Body Decimal(Digits d, const Directive &spec) {
  const char32_t c = spec.conversion;
  const bool upper = c == U'E' || c == U'G';
  // '#' does nothing for infinities and NaNs.
  const bool alt = spec.alt && !d.special;
  long long precision = spec.precision < 0 ? 6 : spec.precision;
  if (c == U'f') {
    Round(d, d.exponent + 1 + precision);
    return Fixed(d, precision, alt);
  }
  if (c == U'e' || c == U'E') {
    Round(d, precision + 1);
    Body body = Mantissa(d, precision, alt);
    body.tail = Exponent(d.exponent, upper ? 'E' : 'e', 3);
    return body;
  }
  // %g: as many significant digits as the precision, in the shorter style.
  if (precision == 0)
    precision = 1;
  Round(d, precision);
  const long long exponent = d.exponent;
  const bool scientific = exponent < -4 || exponent >= precision;
  Body body =
      scientific ? Mantissa(d, precision - 1, alt) : Fixed(d, precision - 1 - exponent, alt);
  if (!alt)
    StripZeros(body);
  if (scientific)
    body.tail = Exponent(exponent, upper ? 'E' : 'e', 3);
  return body;
}

// %a: "1." and 13 hex digits of the fraction, the binary exponent in decimal.
Body Hex(double magnitude, const Directive &spec, const char *special) {
  const bool upper = spec.conversion == U'A';
  const char *hexDigits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof(bits));
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);

  char lead = biased == 0 ? '0' : '1';
  long long exponent = biased == 0 ? (fraction == 0 ? 0 : -1022) : biased - 1023;
  std::string digits;
  if (special) {
    lead = '1';
    exponent = 0;
    digits = special;
  } else {
    for (int shift = 48; shift >= 0; shift -= 4)
      digits += hexDigits[(fraction >> shift) & 0xF];
  }
  const long long precision = spec.precision < 0 ? 13 : spec.precision;
  if (precision < static_cast<long long>(digits.size())) {
    const char next = digits[static_cast<std::size_t>(precision)];
    bool up = special ? next >= '5' : std::strchr("89abcdefABCDEF", next) != nullptr;
    digits.resize(static_cast<std::size_t>(precision));
    for (long long i = precision - 1; up && i >= 0; --i) {
      char &digit = digits[static_cast<std::size_t>(i)];
      if (!special && (digit == 'f' || digit == 'F')) {
        digit = '0';
      } else {
        digit = digit == '9' && !special ? hexDigits[10] : static_cast<char>(digit + 1);
        up = false;
      }
    }
    if (up)
      ++lead; // the carry goes into the leading digit: 0x1.f8 to one place is 0x2.0
  }

  Body body;
  body.head = lead;
  if (precision > 0 || (spec.alt && !special))
    body.head += '.';
  body.head += digits;
  body.zeros = static_cast<std::size_t>(precision - static_cast<long long>(digits.size()));
  body.tail = Exponent(exponent, upper ? 'P' : 'p', 1);
  return body;
}

} // namespace

template <typename Char> void PutFloating(Output<Char> &out, const Directive &spec, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const char *special = nullptr;
  if (std::isinf(value))
    special = "#INF";
  else if (std::isnan(value))
    special = negative ? "#IND" : "#QNAN";

  char prefix[3];
  std::size_t prefixLength = 0;
  if (negative)
    prefix[prefixLength++] = '-';
  else if (spec.plus)
    prefix[prefixLength++] = '+';
  else if (spec.space)
    prefix[prefixLength++] = ' ';

  Body body;
  if (spec.conversion == U'a' || spec.conversion == U'A') {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = spec.conversion == U'A' ? 'X' : 'x';
    body = Hex(magnitude, spec, special);
  } else if (special) {
    Digits d;
    d.digits = std::string("1") + special;
    d.special = true;
    body = Decimal(std::move(d), spec);
  } else {
    body = Decimal(ExactDigits(magnitude), spec);
  }
  const std::size_t used = prefixLength + body.head.size() + body.zeros + body.tail.size();
  const std::size_t pad = spec.width > used ? spec.width - used : 0;
  if (!spec.left && !spec.zero)
    out.Repeat(' ', pad);
  out.Append(prefix, prefixLength);
  if (!spec.left && spec.zero)
    out.Repeat('0', pad);
  out.Append(body.head.data(), body.head.size());
  out.Repeat('0', body.zeros);
  out.Append(body.tail.data(), body.tail.size());
  if (spec.left)
    out.Repeat(' ', pad);
}

template void PutFloating(Output<char> &, const Directive &, double);
template void PutFloating(Output<WCHAR> &, const Directive &, double);

} // namespace zeb::platform::wide_format
