// The formatting engine (_vscwprintf, _vsnwprintf and the narrow _vsnprintf) and ZEBErrStr's wide
// and narrow constructors, with formats and matching argument lists built from the input
// (FormatBuilder.h). Checked besides what the sanitizers see:
//   - the measured count is what _vsnwprintf then writes given room for the
//     terminator, terminator after it, and a second measure gives the same count;
//   - _vsnwprintf with exactly the room writes the same text without a
//     terminator, with one unit less it writes the part that fits and says -1;
//   - a format with %n is refused (-1) and the %n target is never written;
//   - ZEBErrStr holds the same text (an empty one when the format is refused),
//     and the narrow constructor gives what the wide one gives for the same
//     format widened byte for byte;
//   - _vsnprintf keeps the same counted-write rules, refuses what the wide
//     side refuses, and for a format without text arguments writes the wide
//     text narrowed byte for byte.
// The engine is compiled into the target (the library keeps it hidden); the
// constructors are the library's own.
#include <ZEBError/ZEBErrStr.h>

#include "platform/Platform.h"

#include "FormatBuilder.h"
#include "FuzzCheck.h"

#include <cstdarg>
#include <memory>
#include <string>

namespace {

using namespace format_builder;
using zeb::platform::WCHAR;

int Count(const WCHAR *format, ...) {
  va_list args;
  va_start(args, format);
  int n = zeb::platform::_vscwprintf(format, args);
  va_end(args);
  return n;
}

int PrintN(WCHAR *buffer, std::size_t count, const WCHAR *format, ...) {
  va_list args;
  va_start(args, format);
  int n = zeb::platform::_vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

int PrintNarrow(char *buffer, std::size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = zeb::platform::_vsnprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

// Texts up to their first zero unit: %c can write a zero into the middle.
std::u16string UpToZero(const std::u16string &text) { return text.substr(0, text.find(u'\0')); }
std::u16string Held(ZEBErrStr &text) {
  return reinterpret_cast<const char16_t *>(static_cast<unsigned short *>(text));
}

// Beyond this, buffers of the text's size are not worth their memory.
constexpr int kMaxWritten = 1 << 20;

template <typename... Values>
void Check(const Format &format, const char *narrow, Values... values) {
  const WCHAR *f = format.text.c_str();
  const int n = Count(f, values...);
  FUZZ_CHECK(n >= -1 && Count(f, values...) == n);
  if (format.refused)
    FUZZ_CHECK(n == -1);

  std::u16string text;
  if (n >= 0 && n <= kMaxWritten) {
    auto exact = std::make_unique<WCHAR[]>(static_cast<std::size_t>(n) + 1);
    FUZZ_CHECK(PrintN(exact.get(), n + 1, f, values...) == n && exact[n] == 0);
    text.assign(exact.get(), static_cast<std::size_t>(n));
    if (n > 0) {
      auto room = std::make_unique<WCHAR[]>(static_cast<std::size_t>(n));
      FUZZ_CHECK(PrintN(room.get(), n, f, values...) == n);
      FUZZ_CHECK(std::u16string(room.get(), n) == text);
      auto shorter = std::make_unique<WCHAR[]>(static_cast<std::size_t>(n));
      FUZZ_CHECK(PrintN(shorter.get(), n - 1, f, values...) == -1);
      FUZZ_CHECK(std::u16string(shorter.get(), n - 1) == text.substr(0, n - 1));
    }
  } else if (n == -1) {
    WCHAR small[8] = {1, 1};
    FUZZ_CHECK(PrintN(small, 8, f, values...) == -1 && small[0] == 0);
  }
  FUZZ_CHECK(format.counter == 12345);

  if (n > kMaxWritten)
    return;
  auto *wideFormat = reinterpret_cast<unsigned short *>(const_cast<char16_t *>(f));
  ZEBErrStr wide(wideFormat, values...);
  FUZZ_CHECK(Held(wide) == UpToZero(text));
  if (narrow) {
    ZEBErrStr fromNarrow(const_cast<char *>(narrow), values...);
    FUZZ_CHECK(Held(fromNarrow) == Held(wide));
  }
}

// The narrow engine on a format built for it (`narrow` is its text).
template <typename... Values>
void CheckNarrow(const Format &format, const char *narrow, Values... values) {
  const std::size_t room = 4096;
  auto buffer = std::make_unique<char[]>(room);
  const int n = PrintNarrow(buffer.get(), room, narrow, values...);
  FUZZ_CHECK(n >= -1 && n <= static_cast<int>(room));
  if (format.refused)
    FUZZ_CHECK(n == -1);
  FUZZ_CHECK(format.counter == 12345);
  if (n > 0) {
    const std::string text(buffer.get(), static_cast<std::size_t>(n));
    auto exact = std::make_unique<char[]>(static_cast<std::size_t>(n));
    FUZZ_CHECK(PrintNarrow(exact.get(), n, narrow, values...) == n);
    FUZZ_CHECK(std::string(exact.get(), n) == text);
    FUZZ_CHECK(PrintNarrow(exact.get(), n - 1, narrow, values...) == -1);
    FUZZ_CHECK(std::string(exact.get(), n - 1) == text.substr(0, n - 1));
    if (!format.hasText) {
      // Without text arguments both widths read the same list the same way.
      auto wide = std::make_unique<WCHAR[]>(room + 1);
      FUZZ_CHECK(PrintN(wide.get(), room + 1, format.text.c_str(), values...) == n);
      for (int i = 0; i < n; ++i)
        FUZZ_CHECK(wide[i] == static_cast<unsigned char>(text[i]));
    }
  }
}

// Calls Check (or CheckNarrow) with the arguments as the values of their own
// types.
template <typename... Values>
void Apply(const Format &format, const char *narrow, bool narrowEngine, Values... values) {
  constexpr std::size_t n = sizeof...(Values);
  if (n == format.arguments.size()) {
    if (narrowEngine)
      CheckNarrow(format, narrow, values...);
    else
      Check(format, narrow, values...);
    return;
  }
  if constexpr (n < kMaxArguments) {
    const Argument &a = format.arguments[n];
    switch (a.kind) {
    case Kind::Int:
      return Apply(format, narrow, narrowEngine, values..., a.i);
    case Kind::Long:
      return Apply(format, narrow, narrowEngine, values..., a.l);
    case Kind::Double:
      return Apply(format, narrow, narrowEngine, values..., a.d);
    case Kind::Pointer:
      return Apply(format, narrow, narrowEngine, values..., a.p);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // 0: a wide format; 1: one that is narrow text too, for ZEBErrStr's narrow
  // constructor; 2: a narrow format for _vsnprintf.
  const int mode = input.ConsumeIntegralInRange(0, 2);
  Format format(input, mode == 1, mode == 2);
  std::string narrow;
  if (mode != 0)
    for (char16_t unit : format.text)
      narrow += static_cast<char>(unit);
  Apply(format, mode != 0 ? narrow.c_str() : nullptr, mode == 2);
  return 0;
}
