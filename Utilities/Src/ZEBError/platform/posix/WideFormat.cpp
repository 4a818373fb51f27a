// The formatting engine, for narrow and wide text: directives, integers,
// characters, strings, counted strings and pointers. Floating-point
// conversions are in WideFormatFloat.cpp.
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

// How formatting one text ended.
enum class Status {
  Ok,
  Refused,       // the format cannot be used: the text is empty
  Unconvertible, // a wide argument has no narrow form: the text ends there
};

template <typename Char>
void PutInteger(Output<Char> &out, const Directive &spec, Arguments &args) {
  const char32_t c = spec.conversion;
  const bool isSigned = c == U'd' || c == U'i';
  const bool is64 = spec.wide64 || (spec.native && sizeof(void *) == 8);
  const bool isShort = spec.size == format::Size::Short;
  unsigned long long magnitude = 0;
  bool negative = false;
  if (isSigned) {
    long long value;
    if (is64)
      value = spec.native && !spec.wide64 ? va_arg(args.list, std::ptrdiff_t)
                                          : va_arg(args.list, long long);
    else if (isShort)
      value = static_cast<short>(va_arg(args.list, int));
    else
      value = va_arg(args.list, int);
    negative = value < 0;
    magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                         : static_cast<unsigned long long>(value);
  } else if (is64) {
    magnitude = spec.native && !spec.wide64 ? va_arg(args.list, std::size_t)
                                            : va_arg(args.list, unsigned long long);
  } else if (isShort) {
    magnitude = static_cast<unsigned short>(va_arg(args.list, unsigned int));
  } else {
    magnitude = va_arg(args.list, unsigned int);
  }

  const unsigned base = c == U'o' ? 8 : (c == U'x' || c == U'X') ? 16 : 10;
  const char *digitSet = c == U'X' ? "0123456789ABCDEF" : "0123456789abcdef";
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
      prefix[prefixLength++] = c == U'X' ? 'X' : 'x';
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

// Whether %s, %S, %c, %C or %Z of this directive is wide text: as the size
// says, else the lower-case conversions are text of the format's own width
// and the upper-case ones of the other width (%Z alone is narrow).
template <typename Char> bool IsWideText(const Directive &spec) {
  if (spec.wideText || spec.size == format::Size::Long)
    return true;
  if (spec.size == format::Size::Short || spec.conversion == U'Z')
    return false;
  const bool lower = spec.conversion == U's' || spec.conversion == U'c';
  return lower == (sizeof(Char) == sizeof(WCHAR));
}

// One text field of `length` units. Wide text without a narrow form writes
// only the padding in front of the field, as the runtime does, and gives false.
template <typename Char, typename Unit>
bool PutText(Output<Char> &out, const Directive &spec, const Unit *text, std::size_t length) {
  if (!Output<Char>::Narrowable(text, length)) {
    if (!spec.left && spec.width > length)
      out.Repeat(spec.zero ? '0' : ' ', spec.width - length);
    return false;
  }
  PutField(out, spec, {}, 0, text, length, spec.zero);
  return true;
}

template <typename Char>
Status PutString(Output<Char> &out, const Directive &spec, Arguments &args) {
  const void *text = va_arg(args.list, const void *);
  bool ok;
  if (!text) {
    static const char kNull[] = "(null)";
    ok = PutText(out, spec, kNull, BoundedLength(kNull, spec.precision));
  } else if (IsWideText<Char>(spec)) {
    auto wide = static_cast<const WCHAR *>(text);
    ok = PutText(out, spec, wide, BoundedLength(wide, spec.precision));
  } else {
    auto narrow = static_cast<const char *>(text);
    ok = PutText(out, spec, narrow, BoundedLength(narrow, spec.precision));
  }
  return ok ? Status::Ok : Status::Unconvertible;
}

// The layout of ANSI_STRING and UNICODE_STRING: the length and capacity in
// bytes, then the buffer, which need not be terminated.
struct CountedString {
  unsigned short Length;
  unsigned short MaximumLength;
  const void *Buffer;
};

// %Z: the Length bytes of a counted string, cut by the precision; "(null)"
// for a null structure or buffer. A wide length that is not a whole number
// of units is refused.
template <typename Char>
Status PutCountedString(Output<Char> &out, const Directive &spec, Arguments &args) {
  auto counted = va_arg(args.list, const CountedString *);
  const bool wide = IsWideText<Char>(spec);
  if (counted && wide && counted->Length % sizeof(WCHAR) != 0)
    return Status::Refused;
  std::size_t length = 0;
  if (counted && counted->Buffer)
    length = wide ? counted->Length / sizeof(WCHAR) : counted->Length;
  if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < length)
    length = static_cast<std::size_t>(spec.precision);
  bool ok;
  if (!counted || !counted->Buffer) {
    static const char kNull[] = "(null)";
    ok = PutText(out, spec, kNull, BoundedLength(kNull, spec.precision));
  } else if (wide) {
    ok = PutText(out, spec, static_cast<const WCHAR *>(counted->Buffer), length);
  } else {
    ok = PutText(out, spec, static_cast<const char *>(counted->Buffer), length);
  }
  return ok ? Status::Ok : Status::Unconvertible;
}

// A wide character that has no narrow form leaves out the character (and
// any padding after it), and the text goes on.
template <typename Char>
void PutCharacter(Output<Char> &out, const Directive &spec, Arguments &args) {
  int value = va_arg(args.list, int);
  const std::size_t length = spec.precision == 0 ? 0 : 1;
  if (IsWideText<Char>(spec)) {
    const WCHAR unit = static_cast<WCHAR>(value & 0xFFFF);
    PutText(out, spec, &unit, length);
  } else {
    const char unit = static_cast<char>(value);
    PutField(out, spec, {}, 0, &unit, length, spec.zero);
  }
}

// The pointer's digits (with "0X" for '#') are laid out as a string: the
// precision cuts them and the '0' flag does not pad.
template <typename Char>
void PutPointer(Output<Char> &out, const Directive &spec, Arguments &args) {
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

// Formats the whole text into `out`.
template <typename Char> Status FormatAll(Output<Char> &out, const Char *format, Arguments &args) {
  const Char *p = format;
  for (;;) {
    const Char *literal = p;
    while (*p && *p != '%')
      ++p;
    out.Append(literal, static_cast<std::size_t>(p - literal));
    if (!*p)
      return Status::Ok;
    ++p; // the '%'

    Directive spec;
    if (format::ScanDirective(p, spec, [&] { return va_arg(args.list, int); }) != format::Scan::Ok)
      return Status::Refused;
    Status status = Status::Ok;
    switch (spec.conversion) {
    case 0: // the format ends inside a directive: nothing more is written
      return Status::Ok;
    case U'd':
    case U'i':
    case U'o':
    case U'u':
    case U'x':
    case U'X':
      PutInteger(out, spec, args);
      break;
    case U's':
    case U'S':
      status = PutString(out, spec, args);
      break;
    case U'Z':
      status = PutCountedString(out, spec, args);
      break;
    case U'c':
    case U'C':
      PutCharacter(out, spec, args);
      break;
    case U'p':
      PutPointer(out, spec, args);
      break;
    case U'e':
    case U'E':
    case U'f':
    case U'g':
    case U'G':
    case U'a':
    case U'A':
      PutFloating(out, spec, va_arg(args.list, double));
      break;
    case U'n':
      return Status::Refused;
    case U'%': // "%%"
      out.Put(U'%');
      break;
    default:
      out.Put(spec.conversion);
      break;
    }
    if (status != Status::Ok)
      return status;
    ++p;
  }
}

// What one run of the engine gave: the units the text has (or had when it
// stopped), and how it ended; Refused too for a text longer than INT_MAX.
struct Result {
  std::size_t count;
  Status status;
};

// Runs the engine over a copy of `args`.
template <typename Char>
Result Format(Char *buffer, std::size_t capacity, const Char *format, va_list args) {
  if (!format)
    return {0, Status::Refused};
  Output<Char> out(buffer, capacity);
  Arguments copy;
  va_copy(copy.list, args);
  Status status;
  try {
    status = FormatAll(out, format, copy);
  } catch (const std::bad_alloc &) {
    status = Status::Refused; // a float's digits could not be held
  }
  va_end(copy.list);
  if (out.Count() > static_cast<std::size_t>(INT_MAX))
    status = Status::Refused;
  return {out.Count(), status};
}

// The counted write shared by _vsnprintf and _vsnwprintf: a text shorter
// than `count` gets its terminator; one of exactly `count` units has none;
// a longer one is cut to `count` units and gives -1. A refused format leaves
// an empty text; an argument without a narrow form ends the text where it
// stands, and both give -1.
template <typename Char>
int CountedWrite(Char *buffer, std::size_t count, const Char *format, va_list args) {
  if (!buffer && count > 0)
    return -1;
  const Result result = Format(buffer, count, format, args);
  const std::size_t end = result.status == Status::Refused ? 0 : result.count;
  if (end < count)
    buffer[end] = 0;
  if (result.status != Status::Ok)
    return -1;
  return result.count <= count ? static_cast<int>(result.count) : -1;
}

} // namespace
} // namespace wide_format

int _vscwprintf(const WCHAR *format, va_list args) {
  const wide_format::Result result = wide_format::Format<WCHAR>(nullptr, 0, format, args);
  return result.status == wide_format::Status::Ok ? static_cast<int>(result.count) : -1;
}

int _vsnwprintf(WCHAR *buffer, std::size_t count, const WCHAR *format, va_list args) {
  return wide_format::CountedWrite(buffer, count, format, args);
}

int _vsnprintf(char *buffer, std::size_t count, const char *format, va_list args) {
  return wide_format::CountedWrite(buffer, count, format, args);
}

std::size_t mbstowcs(WCHAR *dest, const char *source, std::size_t count) {
  if (!source)
    return static_cast<std::size_t>(-1);
  std::size_t length = std::strlen(source);
  if (!dest)
    return length;
  std::size_t n = length < count ? length : count;
  for (std::size_t i = 0; i < n; ++i)
    dest[i] = wide_format::Output<WCHAR>::Convert(source[i]);
  if (n < count)
    dest[n] = 0;
  return n;
}

} // namespace zeb::platform
