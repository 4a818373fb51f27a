// Builds a format (wide, or narrow for _vsnprintf) and the argument list that
// matches it from fuzz input: literal text, "%%", directives with any flags,
// widths and precisions (digits or '*'), size prefixes and conversions,
// counted strings (%Z), unknown conversions, a refused %n, and a directive
// cut off by the end of the format. Every
// argument is of the type its directive reads, so the formatter never reads
// an argument that is not there. Strings are heap blocks of exactly their
// size; under a precision they may lack a terminator, so that reading past
// the precision is found at once.
#pragma once

#include "platform/Platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace format_builder {

using zeb::platform::WCHAR;

// The argument classes that matter to a variable argument list.
enum class Kind { Int, Long, Double, Pointer };

struct Argument {
  Kind kind;
  int i = 0;
  long long l = 0;
  double d = 0;
  const void *p = nullptr;
};

constexpr std::size_t kMaxArguments = 4;

class Format {
public:
  std::u16string text;
  std::vector<Argument> arguments;
  bool refused = false; // holds %n or an odd wide %Z length: refused
  bool hasText = false; // holds a string, character or counted string
  int counter = 12345;  // what a %n would write to, if it ever did

  // With `narrowOnly` every unit of the format is below 0x100, so that it
  // can be written as narrow text too. With `narrowFormat` the arguments are
  // those a narrow format reads (%s narrow, %S wide); it implies narrowOnly.
  Format(FuzzedDataProvider &input, bool narrowOnly, bool narrowFormat = false)
      : m_Input(input), m_Narrow(narrowOnly || narrowFormat), m_NarrowFormat(narrowFormat) {
    for (int piece = 0; piece < 12 && m_Input.remaining_bytes() > 0; ++piece) {
      switch (m_Input.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1:
      case 2:
        Literal();
        break;
      case 3:
        text += u"%%";
        break;
      default:
        if (arguments.size() + 3 <= kMaxArguments)
          Directive();
        else
          Literal();
      }
    }
    if (arguments.size() + 2 <= kMaxArguments && m_Input.ConsumeIntegralInRange(0, 7) == 0)
      CutOff();
  }
  Format(const Format &) = delete; // the arguments point into it
  Format &operator=(const Format &) = delete;

private:
  void Literal() {
    std::size_t length = m_Input.ConsumeIntegralInRange(0, 8);
    for (std::size_t i = 0; i < length; ++i) {
      auto unit = m_Narrow ? m_Input.ConsumeIntegral<std::uint8_t>()
                           : m_Input.ConsumeIntegral<std::uint16_t>();
      text += unit == 0 || unit == u'%' ? u'x' : static_cast<char16_t>(unit);
    }
  }

  void Flags() {
    auto flags = m_Input.ConsumeIntegral<std::uint8_t>();
    for (int bit = 0; bit < 5; ++bit)
      if (flags & (1 << bit))
        text += u"-+ #0"[bit];
  }

  // A number for a width or precision: mostly small, sometimes any size.
  int Number() {
    return m_Input.ConsumeIntegralInRange(0, 15) == 0 ? m_Input.ConsumeIntegral<int>()
                                                      : m_Input.ConsumeIntegralInRange(-300, 300);
  }

  void Digits(int value) {
    for (char c : std::to_string(value < 0 ? -static_cast<long long>(value) : value))
      text += static_cast<char16_t>(c);
  }

  // Returns the precision, -1 when none is given.
  long long WidthAndPrecision() {
    switch (m_Input.ConsumeIntegralInRange(0, 2)) {
    case 1:
      Digits(Number());
      break;
    case 2:
      text += u'*';
      Push(Kind::Int).i = Number();
      break;
    }
    long long precision = -1;
    switch (m_Input.ConsumeIntegralInRange(0, 3)) {
    case 1:
      precision = Number();
      precision = precision < 0 ? -precision : precision;
      text += u'.';
      Digits(static_cast<int>(precision));
      break;
    case 2: {
      text += u".*";
      int value = Number();
      Push(Kind::Int).i = value;
      precision = value < 0 ? -1 : value;
      break;
    }
    case 3:
      text += u'.';
      precision = 0;
      break;
    }
    return precision;
  }

  void Directive() {
    const std::size_t start = text.size();
    text += u'%';
    Flags();
    long long precision = WidthAndPrecision();
    static const char16_t *const kSizes[] = {u"",  u"",    u"h",   u"l", u"ll", u"L", u"w",
                                             u"I", u"I32", u"I64", u"z", u"t",  u"j", u"hh"};
    const char16_t *size = m_Input.PickValueInArray(kSizes);
    std::u16string_view sizeText = size;
    const bool native = sizeText == u"I" || sizeText == u"z" || sizeText == u"t";
    const bool wide64 = sizeText == u"ll" || sizeText == u"I64" || sizeText == u"j";
    // 'I', 'z' and 't' are sizes only before an integer conversion.
    static const char16_t kIntegers[] = u"diouxX";
    static const char16_t kOthers[] = u"diouxXeEfgGaAsScCpn%ykbqZ";
    char16_t conversion = native ? kIntegers[m_Input.ConsumeIntegralInRange(0, 5)]
                                 : kOthers[m_Input.ConsumeIntegralInRange(0, 24)];
    text += size;
    text += conversion;
    // A '%' after flags, width, precision or size starts the directive
    // afresh: one more makes it "%%", which takes nothing.
    if (conversion == u'%' && text.size() - start > 2)
      text += u'%';
    switch (conversion) {
    case u'd':
    case u'i':
    case u'o':
    case u'u':
    case u'x':
    case u'X':
      if (wide64 || native)
        Push(Kind::Long).l = m_Input.ConsumeIntegral<long long>();
      else
        Push(Kind::Int).i = m_Input.ConsumeIntegral<int>();
      break;
    case u'e':
    case u'E':
    case u'f':
    case u'g':
    case u'G':
    case u'a':
    case u'A': {
      auto bits = m_Input.ConsumeIntegral<std::uint64_t>();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      Push(Kind::Double).d = m_Input.ConsumeBool() ? value : m_Input.ConsumeFloatingPoint<double>();
      break;
    }
    case u'c':
    case u'C':
      hasText = true;
      Push(Kind::Int).i = m_Input.ConsumeIntegral<int>();
      break;
    case u'p':
      Push(Kind::Pointer).p =
          reinterpret_cast<const void *>(m_Input.ConsumeIntegral<std::uintptr_t>());
      break;
    case u'n':
      Push(Kind::Pointer).p = &counter;
      refused = true;
      break;
    case u's':
    case u'S': {
      // As a size says, else %s is of the format's own width, %S of the other.
      bool wide = sizeText == u"l" || sizeText == u"w" ||
                  (sizeText != u"h" && sizeText != u"hh" && (conversion == u's') != m_NarrowFormat);
      hasText = true;
      Push(Kind::Pointer).p = String(wide, precision);
      break;
    }
    case u'Z':
      hasText = true;
      Push(Kind::Pointer).p = Counted(sizeText == u"l" || sizeText == u"w");
      break;
    default: // "%" and unknown conversions take nothing
      break;
    }
  }

  // A string argument: sometimes null; under a precision perhaps unterminated.
  const void *String(bool wide, long long precision) {
    if (m_Input.ConsumeIntegralInRange(0, 15) == 0)
      return nullptr;
    std::size_t length = m_Input.ConsumeIntegralInRange(0, 40);
    bool terminated =
        precision < 0 || static_cast<std::size_t>(precision) > length || m_Input.ConsumeBool();
    if (!terminated)
      length = static_cast<std::size_t>(precision);
    std::size_t units = length + (terminated ? 1 : 0);
    if (wide) {
      auto *block = new char16_t[units ? units : 1];
      for (std::size_t i = 0; i < length; ++i)
        block[i] = static_cast<char16_t>(m_Input.ConsumeIntegralInRange<std::uint16_t>(1, 0xFFFF));
      if (terminated)
        block[length] = 0;
      m_Wide.emplace_back(block);
      return block;
    }
    auto *block = new char[units ? units : 1];
    for (std::size_t i = 0; i < length; ++i)
      block[i] = static_cast<char>(m_Input.ConsumeIntegralInRange<std::uint8_t>(1, 0xFF));
    if (terminated)
      block[length] = 0;
    m_NarrowBlocks.emplace_back(block);
    return block;
  }

  // An ANSI_STRING or UNICODE_STRING, perhaps null or with a null buffer,
  // whose buffer holds exactly its Length bytes; a wide one's Length may be
  // odd, which the formatter refuses.
  const void *Counted(bool wide) {
    if (m_Input.ConsumeIntegralInRange(0, 15) == 0)
      return nullptr;
    auto length = m_Input.ConsumeIntegralInRange<unsigned short>(0, 40);
    if (wide && length % 2 != 0)
      refused = true;
    auto counted = std::make_unique<CountedString>();
    counted->Length = length;
    counted->MaximumLength = length;
    if (m_Input.ConsumeIntegralInRange(0, 15) != 0) {
      auto block = std::make_unique<unsigned char[]>(length ? length : 1);
      for (std::size_t i = 0; i < length; ++i)
        block[i] = m_Input.ConsumeIntegral<std::uint8_t>();
      counted->Buffer = block.get();
      m_Bytes.push_back(std::move(block));
    }
    m_Counted.push_back(std::move(counted));
    return m_Counted.back().get();
  }

  // A directive that the end of the format cuts off: nothing more is written.
  void CutOff() {
    text += u'%';
    Flags();
    WidthAndPrecision();
  }

  Argument &Push(Kind kind) {
    arguments.push_back(Argument{kind});
    return arguments.back();
  }

  // The layout of ANSI_STRING and UNICODE_STRING.
  struct CountedString {
    unsigned short Length;
    unsigned short MaximumLength;
    const void *Buffer = nullptr;
  };

  FuzzedDataProvider &m_Input;
  bool m_Narrow;
  bool m_NarrowFormat;
  std::vector<std::unique_ptr<char16_t[]>> m_Wide;
  std::vector<std::unique_ptr<char[]>> m_NarrowBlocks;
  std::vector<std::unique_ptr<unsigned char[]>> m_Bytes;
  std::vector<std::unique_ptr<CountedString>> m_Counted;
};

} // namespace format_builder
