// The wide formatting engine: directives, integers, characters, strings and
// pointers. Floating-point conversions are in WideFormatFloat.cpp.
#include "WideFormat.h"
#include "WideFormatOutput.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace zeb::platform {
namespace wide_format {
namespace {

// The caller's list is copied once, so that every helper advances the same
// copy and the caller's own list is left as it was.
struct Arguments {
  va_list list;
};

enum class Size { Default, Short, Long };

// What the size prefixes of one directive said.
struct Sizes {
  Size size = Size::Default; // h, l and L: the last one counts
  bool wide64 = false;       // ll, I64, j: 64 bits, stronger than h
  bool native = false;       // I, z, t: pointer-sized
  bool wideText = false;     // w: a wide string or character
};

constexpr std::size_t kMaxField = INT_MAX;

bool IsIntegerConversion(WCHAR c) {
  return c == u'd' || c == u'i' || c == u'o' || c == u'u' || c == u'x' || c == u'X';
}
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Adds decimal digits to `value`; false when it passes kMaxField.
bool ReadNumber(const WCHAR *&p, std::size_t &value) {
  for (; IsDigit(*p); ++p) {
    value = value * 10 + static_cast<std::size_t>(*p - u'0');
    if (value > kMaxField)
      return false;
  }
  return true;
}

void ReadSizes(const WCHAR *&p, Sizes &sizes) {
  for (;;) {
    switch (*p) {
    case u'h':
      sizes.size = Size::Short;
      ++p;
      continue;
    case u'l':
      if (p[1] == u'l') {
        sizes.wide64 = true;
        p += 2;
      } else {
        sizes.size = Size::Long;
        ++p;
      }
      continue;
    case u'L':
      sizes.size = Size::Default;
      ++p;
      continue;
    case u'w':
      sizes.wideText = true;
      ++p;
      continue;
    case u'j':
      sizes.wide64 = true;
      ++p;
      continue;
    case u'F': // far and near pointers: nothing on a flat memory model
    case u'N':
      ++p;
      continue;
    case u'I':
      if (p[1] == u'6' && p[2] == u'4') {
        sizes.wide64 = true;
        p += 3;
        continue;
      }
      if (p[1] == u'3' && p[2] == u'2') {
        p += 3;
        continue;
      }
      [[fallthrough]];
    case u'z':
    case u't':
      // Only a size before an integer conversion; else the letter itself
      // is the (unknown) conversion.
      if (!IsIntegerConversion(p[1]))
        return;
      sizes.native = true;
      ++p;
      continue;
    default:
      return;
    }
  }
}

void PutInteger(Output &out, const Spec &spec, const Sizes &sizes, Arguments &args) {
  const WCHAR c = spec.conversion;
  const bool isSigned = c == u'd' || c == u'i';
  const bool is64 = sizes.wide64 || (sizes.native && sizeof(void *) == 8);
  unsigned long long magnitude = 0;
  bool negative = false;
  if (isSigned) {
    long long value;
    if (is64)
      value = sizes.native && !sizes.wide64 ? va_arg(args.list, std::ptrdiff_t)
                                            : va_arg(args.list, long long);
    else if (sizes.size == Size::Short)
      value = static_cast<short>(va_arg(args.list, int));
    else
      value = va_arg(args.list, int);
    negative = value < 0;
    magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                         : static_cast<unsigned long long>(value);
  } else if (is64) {
    magnitude = sizes.native && !sizes.wide64 ? va_arg(args.list, std::size_t)
                                              : va_arg(args.list, unsigned long long);
  } else if (sizes.size == Size::Short) {
    magnitude = static_cast<unsigned short>(va_arg(args.list, unsigned int));
  } else {
    magnitude = va_arg(args.list, unsigned int);
  }

  const unsigned base = c == u'o' ? 8 : (c == u'x' || c == u'X') ? 16 : 10;
  const char *digitSet = c == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[24];
  std::size_t length = 0;
  char *end = digits + sizeof(digits);
  // A zero with precision 0 has no digits at all.
  for (unsigned long long v = magnitude; v != 0 || (length == 0 && spec.precision != 0);
       v /= base) {
    *--end = digitSet[v % base];
    ++length;
  }
  std::size_t precision = spec.precision < 0 ? 1 : static_cast<std::size_t>(spec.precision);
  std::size_t zeros = precision > length ? precision - length : 0;

  char prefix[3];
  std::size_t prefixLength = 0;
  if (negative)
    prefix[prefixLength++] = '-';
  else if (isSigned && spec.plus)
    prefix[prefixLength++] = '+';
  else if (isSigned && spec.space)
    prefix[prefixLength++] = ' ';
  if (spec.alt && magnitude != 0) {
    if (base == 16) {
      prefix[prefixLength++] = '0';
      prefix[prefixLength++] = c == u'X' ? 'X' : 'x';
    } else if (base == 8 && zeros == 0) {
      zeros = 1; // the first digit of an alternate octal is a zero
    }
  }
  PutField(out, spec, std::string_view(prefix, prefixLength), zeros, end, length, spec.zero);
}

template <typename Unit> std::size_t BoundedLength(const Unit *text, long long precision) {
  std::size_t n = 0;
  if (precision < 0) {
    while (text[n])
      ++n;
  } else {
    while (n < static_cast<std::size_t>(precision) && text[n])
      ++n;
  }
  return n;
}

// Whether %s/%S/%c/%C of this directive is wide text.
bool IsWideText(const Spec &spec, const Sizes &sizes) {
  if (sizes.wideText || sizes.size == Size::Long)
    return true;
  if (sizes.size == Size::Short)
    return false;
  return spec.conversion == u's' || spec.conversion == u'c';
}

void PutString(Output &out, const Spec &spec, const Sizes &sizes, Arguments &args) {
  const void *text = va_arg(args.list, const void *);
  if (!text) {
    static const char kNull[] = "(null)";
    PutField(out, spec, {}, 0, kNull, BoundedLength(kNull, spec.precision), spec.zero);
  } else if (IsWideText(spec, sizes)) {
    auto wide = static_cast<const WCHAR *>(text);
    PutField(out, spec, {}, 0, wide, BoundedLength(wide, spec.precision), spec.zero);
  } else {
    auto narrow = static_cast<const char *>(text);
    PutField(out, spec, {}, 0, narrow, BoundedLength(narrow, spec.precision), spec.zero);
  }
}

void PutCharacter(Output &out, const Spec &spec, const Sizes &sizes, Arguments &args) {
  int value = va_arg(args.list, int);
  WCHAR unit = IsWideText(spec, sizes) ? static_cast<WCHAR>(value & 0xFFFF)
                                       : Output::Widen(static_cast<char>(value));
  PutField(out, spec, {}, 0, &unit, spec.precision == 0 ? 0 : 1, spec.zero);
}

// The pointer's digits (with "0X" for '#') are laid out as a string: the
// precision cuts them and the '0' flag does not pad.
void PutPointer(Output &out, const Spec &spec, Arguments &args) {
  auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.list, const void *));
  char text[2 + 2 * sizeof(void *)];
  std::size_t n = 0;
  if (spec.alt) {
    text[n++] = '0';
    text[n++] = 'X';
  }
  for (int shift = 8 * sizeof(void *) - 4; shift >= 0; shift -= 4)
    text[n++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
  if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < n)
    n = static_cast<std::size_t>(spec.precision);
  PutField(out, spec, {}, 0, text, n, false);
}

// Formats the whole text into `out`; false when the format is refused.
bool FormatAll(Output &out, const WCHAR *format, Arguments &args) {
  const WCHAR *p = format;
  for (;;) {
    const WCHAR *literal = p;
    while (*p && *p != u'%')
      ++p;
    out.Append(literal, static_cast<std::size_t>(p - literal));
    if (!*p)
      return true;
    ++p; // the '%'
    if (*p == u'%') {
      out.Put(u'%');
      ++p;
      continue;
    }

    Spec spec;
    for (;; ++p) {
      if (*p == u'-')
        spec.left = true;
      else if (*p == u'+')
        spec.plus = true;
      else if (*p == u' ')
        spec.space = true;
      else if (*p == u'#')
        spec.alt = true;
      else if (*p == u'0')
        spec.zero = true;
      else
        break;
    }
    if (*p == u'*') {
      long long width = va_arg(args.list, int);
      if (width < 0) {
        spec.left = true;
        width = -width;
      }
      if (width > static_cast<long long>(kMaxField))
        return false;
      spec.width = static_cast<std::size_t>(width);
      ++p;
    }
    // Digits after '*' still add to the width, as in the Windows runtime.
    if (!ReadNumber(p, spec.width))
      return false;
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        int precision = va_arg(args.list, int);
        spec.precision = precision < 0 ? -1 : precision;
        ++p;
      } else {
        std::size_t precision = 0;
        if (!ReadNumber(p, precision))
          return false;
        spec.precision = static_cast<long long>(precision);
      }
    }
    Sizes sizes;
    ReadSizes(p, sizes);

    spec.conversion = *p;
    switch (spec.conversion) {
    case 0: // the format ends inside a directive: nothing more is written
      return true;
    case u'd':
    case u'i':
    case u'o':
    case u'u':
    case u'x':
    case u'X':
      PutInteger(out, spec, sizes, args);
      break;
    case u's':
    case u'S':
      PutString(out, spec, sizes, args);
      break;
    case u'c':
    case u'C':
      PutCharacter(out, spec, sizes, args);
      break;
    case u'p':
      PutPointer(out, spec, args);
      break;
    case u'e':
    case u'E':
    case u'f':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
      PutFloating(out, spec, va_arg(args.list, double));
      break;
    case u'n':
      return false;
    case u'%': // a '%' after flags, width or size writes nothing
      break;
    default:
      out.Put(spec.conversion);
      break;
    }
    ++p;
  }
}

// Runs the engine over a copy of `args`; the count, or -1 when refused or
// longer than an int can say.
long long Format(WCHAR *buffer, std::size_t capacity, const WCHAR *format, va_list args) {
  if (!format)
    return -1;
  Output out(buffer, capacity);
  Arguments copy;
  va_copy(copy.list, args);
  bool ok;
  try {
    ok = FormatAll(out, format, copy);
  } catch (const std::bad_alloc &) {
    ok = false; // a float's digits could not be held: as a refused format
  }
  va_end(copy.list);
  if (!ok || out.Count() > static_cast<std::size_t>(INT_MAX))
    return -1;
  return static_cast<long long>(out.Count());
}

} // namespace
} // namespace wide_format

int _vscwprintf(const WCHAR *format, va_list args) {
  return static_cast<int>(wide_format::Format(nullptr, 0, format, args));
}

int vswprintf(WCHAR *buffer, const WCHAR *format, va_list args) {
  if (!buffer)
    return -1;
  long long n = wide_format::Format(buffer, SIZE_MAX, format, args);
  buffer[n < 0 ? 0 : n] = 0;
  return static_cast<int>(n);
}

int _vsnwprintf(WCHAR *buffer, std::size_t count, const WCHAR *format, va_list args) {
  if (!buffer && count > 0)
    return -1;
  long long n = wide_format::Format(buffer, count, format, args);
  if (n < 0) {
    if (count > 0)
      buffer[0] = 0;
    return -1;
  }
  auto length = static_cast<std::size_t>(n);
  if (length < count)
    buffer[length] = 0;
  return length <= count ? static_cast<int>(length) : -1;
}

std::size_t mbstowcs(WCHAR *dest, const char *source, std::size_t count) {
  if (!source)
    return static_cast<std::size_t>(-1);
  std::size_t length = std::strlen(source);
  if (!dest)
    return length;
  std::size_t n = length < count ? length : count;
  for (std::size_t i = 0; i < n; ++i)
    dest[i] = wide_format::Output::Widen(source[i]);
  if (n < count)
    dest[n] = 0;
  return n;
}

} // namespace zeb::platform
