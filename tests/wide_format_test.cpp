// The formatting of the platform layer (on Linux the library's own engine, on
// Windows the runtime behind the library's refusals): every case of
// data/wide_format_cases.inc and data/narrow_format_cases.inc against the
// texts the Windows runtime wrote for it, the refusal of %n in every form,
// then what only the engine decides (bounds, huge fields, counted strings).
#include "platform/Platform.h"

#include <ZEBError/ZEBErrorTypes.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <math.h>
#include <stddef.h>
#include <string>
#include <thread>
#include <vector>

using namespace zeb::platform;

namespace {

#if defined(_WIN32)
// Windows: the runtime's functions (through the platform layer) take wchar_t,
// 16 bits there; the cases are written as char16_t.
const wchar_t *Wide(const char16_t *text) { return reinterpret_cast<const wchar_t *>(text); }
// These wrappers let the same char16_t cases reach the runtime. The cast holds because wchar_t is
// 16 bits on Windows.
wchar_t *Wide(char16_t *text) { return reinterpret_cast<wchar_t *>(text); }
int _vscwprintf(const char16_t *format, va_list args) {
  return zeb::platform::_vscwprintf(Wide(format), args);
}
int _vsnwprintf(char16_t *buffer, std::size_t count, const char16_t *format, va_list args) {
  return zeb::platform::_vsnwprintf(Wide(buffer), count, Wide(format), args);
}
#endif

// One case's result: count is the return value, format is the case's format, and text is the
// output written.
struct Outcome {
  int count;
  std::u16string format;
  std::u16string text;
};

// The escaped form of the data files (see tools/wide_format_cases).
std::string Escape(const std::u16string &text) {
  std::string out;
  char hex[8];
  for (char16_t unit : text) {
    if (unit == u'\\') {
      out += "\\\\";
    } else if (unit == u'\t') {
      out += "\\t";
    } else if (unit == u'\n') {
      out += "\\n";
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      std::snprintf(hex, sizeof(hex), "\\u%04X", static_cast<unsigned>(unit));
      out += hex;
    }
  }
  return out;
}

std::u16string Unescape(const std::string &text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
      continue;
    }
    char kind = text[++i];
    if (kind == 'u') {
      out += static_cast<char16_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += kind == 't' ? u'\t' : kind == 'n' ? u'\n' : u'\\';
    }
  }
  return out;
}

// The expected outcomes of one table: "wide" or "narrow".
std::vector<Outcome> LoadExpected(const char *table) {
  // The expected texts depend on pointer width, so 8-byte pointers read the win64 file and others
  // the win32 file.
  const char *name = sizeof(void *) == 8 ? "win64" : "win32";
  std::ifstream in(std::string(ZEB_TEST_DATA_DIR "/") + table + "_format_expected_" + name +
                   ".txt");
  std::vector<Outcome> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    // Each data line holds a count, an escaped format and an escaped text, separated by tabs. If
    // the file is missing, no rows load and ExpectOutcomes stops at the size check.
    std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    rows.push_back({std::stoi(line.substr(0, tab1)),
                    Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                    Unescape(line.substr(tab2 + 1))});
  }
  return rows;
}

// Runs one case through both entry points; they must agree.
Outcome Run(const char16_t *format, ...) {
  // Each entry point consumes its own va_start, because a va_list cannot be reused once read.
  Outcome outcome{0, format, {}};
  va_list args;
  va_start(args, format);
  outcome.count = _vscwprintf(format, args);
  va_end(args);

  // The buffer is prefilled with 0xFFFF and offered one unit short. A 0 found right after the text
  // therefore proves a terminator was written.
  std::vector<char16_t> counted(4096, u'\xFFFF');
  va_start(args, format);
  int written = _vsnwprintf(counted.data(), counted.size() - 1, format, args);
  va_end(args);
  EXPECT_EQ(written, outcome.count) << Escape(format);
  if (written >= 0) {
    outcome.text.assign(counted.data(), static_cast<std::size_t>(written));
    EXPECT_EQ(counted[static_cast<std::size_t>(written)], 0) << "terminator";
  }
  return outcome;
}

std::u16string Widened(const char *text, std::size_t length) {
  std::u16string out;
  for (std::size_t i = 0; i < length; ++i)
    out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  return out;
}

// One narrow case through _vsnprintf: its result, and the text it left (up
// to the terminator when it failed).
Outcome RunNarrow(const char *format, ...) {
  // The last byte stays 0 outside the offered count, so strlen stops inside the buffer even when
  // the call failed and left no terminator.
  std::vector<char> buffer(4096, '\x7F');
  buffer.back() = 0;
  va_list args;
  va_start(args, format);
  const int n = zeb::platform::_vsnprintf(buffer.data(), buffer.size() - 1, format, args);
  va_end(args);
  const std::size_t length = n >= 0 ? static_cast<std::size_t>(n) : std::strlen(buffer.data());
  // Widening byte for byte lets narrow outcomes share the Outcome type and the escaped file format
  // with the wide ones.
  return {n, Widened(format, std::strlen(format)), Widened(buffer.data(), length)};
}

std::vector<Outcome> RunAllCases() {
  std::vector<Outcome> outcomes;
// The cases file wraps its literals in WSTR. The u prefix makes them char16_t, and each case
// becomes one Run call.
#define WSTR(s) u##s
#define WIDE_FORMAT_CASE(...) outcomes.push_back(Run(__VA_ARGS__));
#include "data/wide_format_cases.inc"
#undef WIDE_FORMAT_CASE
#undef WSTR
  return outcomes;
}

std::vector<Outcome> RunAllNarrowCases() {
  std::vector<Outcome> outcomes;
#if defined(_WIN32)
// Wide arguments inside the narrow cases are wchar_t for the Windows runtime and char16_t for the
// engine elsewhere.
#define WSTR(s) L##s
#else
#define WSTR(s) u##s
#endif
#define NARROW_FORMAT_CASE(...) outcomes.push_back(RunNarrow(__VA_ARGS__));
#include "data/narrow_format_cases.inc"
#undef NARROW_FORMAT_CASE
#undef WSTR
  return outcomes;
}

void ExpectOutcomes(const std::vector<Outcome> &actual, const std::vector<Outcome> &expected) {
  // The format is checked first, with ASSERT, so a table out of step with the cases stops at the
  // first mismatch instead of failing every later row.
  ASSERT_EQ(actual.size(), expected.size()) << "regenerate the expected texts";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(Escape(actual[i].format), Escape(expected[i].format)) << "case " << i;
    EXPECT_EQ(actual[i].count, expected[i].count) << Escape(actual[i].format);
    EXPECT_EQ(Escape(actual[i].text), Escape(expected[i].text)) << Escape(actual[i].format);
  }
}

TEST(WideFormat, EveryCaseAsTheWindowsRuntimeWritesIt) {
  ExpectOutcomes(RunAllCases(), LoadExpected("wide"));
}

TEST(NarrowFormat, EveryCaseAsTheWindowsRuntimeWritesIt) {
  ExpectOutcomes(RunAllNarrowCases(), LoadExpected("narrow"));
}

int Count(const char16_t *format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

int Counted(char16_t *buffer, std::size_t count, const char16_t *format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

std::u16string Text(const char16_t *format, ...) {
  va_list args;
  va_start(args, format);
  // The count offered is the full buffer. A refused format returns a negative value and yields an
  // empty text.
  std::u16string text(4096, u'\0');
  int n = _vsnwprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return text;
}

int Narrow(char *buffer, std::size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = zeb::platform::_vsnprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

struct WriteThrough {
  const char *narrow;
  const char16_t *wide;
};
// Each format from the include file appears twice. Prefixing u"" joins the literal into a wide
// one, giving the narrow and wide forms of the same text.
const WriteThrough kWriteThrough[] = {
#define WRITE_THROUGH_FORMAT(text) {text, u"" text},
#include "data/format_write_through.inc"
#undef WRITE_THROUGH_FORMAT
};

TEST(FormatRefusal, NInEveryFormIsRefusedAndWritesNothing) {
  for (const WriteThrough &format : kWriteThrough) {
    // Each %n form must return -1, empty both buffers at their first unit, and leave target at 77.
    int target = 77;
    char narrow[16] = "untouched";
    EXPECT_EQ(Narrow(narrow, sizeof(narrow), format.narrow, &target), -1) << format.narrow;
    EXPECT_STREQ(narrow, "") << format.narrow;

    char16_t wide[16] = u"untouched";
    EXPECT_EQ(Count(format.wide, &target), -1) << format.narrow;
    EXPECT_EQ(Counted(wide, 16, format.wide, &target), -1) << format.narrow;
    EXPECT_EQ(wide[0], 0) << format.narrow;
    EXPECT_EQ(target, 77) << format.narrow << " wrote through its argument";
  }
  char narrow[4] = "abc";
  // A null format is refused and still empties the buffer. A width past INT_MAX is refused too.
  EXPECT_EQ(Narrow(narrow, sizeof(narrow), nullptr), -1);
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(Narrow(narrow, sizeof(narrow), "%2147483648d", 1), -1);
}

TEST(WideFormat, NullAndWriteThroughFormatsAreRefused) {
  EXPECT_EQ(Count(nullptr), -1);
  int target = 5;
  EXPECT_EQ(Count(u"abc%n", &target), -1);
  EXPECT_EQ(Count(u"%5ln", &target), -1);
  EXPECT_EQ(target, 5) << "%n wrote through its argument";

  char16_t buffer[16] = u"unchanged";
  // A refused format leaves an empty text in the buffer rather than the partly formatted "abc".
  EXPECT_EQ(Counted(buffer, 16, u"abc%n", &target), -1);
  EXPECT_EQ(buffer[0], 0) << "a refused format leaves an empty text";
  buffer[0] = u'x';
  EXPECT_EQ(Counted(buffer, 16, nullptr), -1);
  EXPECT_EQ(buffer[0], 0);
}

TEST(WideFormat, CountedWritesStayWithinTheirCount) {
  struct Row {
    std::size_t count;
    int result;
    std::u16string stored; // the units in front of the first untouched one
  };
  // "abc%d!" with 42 is "abc42!", 6 units. A count of 0 touches nothing. Counts of 3 and 5 fill
  // the buffer and return -1 without a terminator. A count of 6 fits the text exactly with no
  // terminator. Counts of 7 and 10 add the terminator and write nothing past it.
  const Row rows[] = {
      {0, -1, u""},
      {3, -1, u"abc"},
      {5, -1, u"abc42"},
      {6, 6, u"abc42!"},
      {7, 6, std::u16string(u"abc42!\0", 7)},
      {10, 6, std::u16string(u"abc42!\0", 7)},
  };
  for (const Row &row : rows) {
    std::u16string buffer(12, u'#');
    EXPECT_EQ(Counted(buffer.data(), row.count, u"abc%d!", 42), row.result) << row.count;
    std::u16string expected = row.stored;
    expected.append(12 - expected.size(), u'#');
    EXPECT_EQ(Escape(buffer), Escape(expected)) << row.count;
  }
}

TEST(WideFormat, HugeFieldsAreMeasuredWithoutBeingBuilt) {
  // Counts only, with no text built. "1." plus 10^9 zeros gives 1000000002 for %f, and %e and %a
  // add 5 more for their exponent part. Precision on %s only caps the string, so the result is 3.
  EXPECT_EQ(Count(u"%2147483647d", 1), INT_MAX);
  EXPECT_EQ(Count(u"%.1000000000f", 1.0), 1000000002);
  EXPECT_EQ(Count(u"%.1000000000e", 1.0), 1000000002 + 5);
  EXPECT_EQ(Count(u"%.1000000000a", 1.0), 1000000002 + 5);
  EXPECT_EQ(Count(u"%.1000000000s", u"abc"), 3);
  // More than an int can say, and fields that do not fit an int.
  EXPECT_EQ(Count(u"%2147483647d%d", 1, 2), -1);
  EXPECT_EQ(Count(u"%.2147483647f", 1.0), -1);
  EXPECT_EQ(Count(u"%2147483648d", 1), -1);
  EXPECT_EQ(Count(u"%.99999999999d", 1), -1);
  EXPECT_EQ(Count(u"%*d", INT_MIN, 1), -1);
  // A long precision is honoured digit for digit.
  EXPECT_EQ(Text(u"%.40d", -1), u"-" + std::u16string(39, u'0') + u"1");
  EXPECT_EQ(Text(u"%.40I64x", 0xABCull), std::u16string(37, u'0') + u"abc");
}

#if !defined(_WIN32) // what the engine alone decides
// The narrow text of a call, or "<-1>" with what it left when it failed.
std::string NarrowText(const char *format, ...) {
  char buffer[256];
  std::memset(buffer, 0x7F, sizeof(buffer));
  va_list args;
  va_start(args, format);
  // The count is one short of the buffer, so writing the last byte after the call always ends the
  // string. On failure, the bytes written before the refusal follow the "<-1>" marker.
  int n = zeb::platform::_vsnprintf(buffer, sizeof(buffer) - 1, format, args);
  va_end(args);
  buffer[sizeof(buffer) - 1] = 0;
  return n < 0 ? "<-1>" + std::string(buffer) : std::string(buffer, static_cast<std::size_t>(n));
}

// ANSI_STRING and UNICODE_STRING: lengths in bytes, buffers not terminated.
struct AnsiString {
  unsigned short Length, MaximumLength;
  const char *Buffer;
};
struct UnicodeString {
  unsigned short Length, MaximumLength;
  const char16_t *Buffer;
};

TEST(CountedString, ZWritesTheCountedUnitsInEitherWidth) {
  const AnsiString ansi{3, 6, "abcdef"};
  const UnicodeString unicode{6, 12, u"uvwxyz"};
  const UnicodeString euro{4, 4, u"\u00e9\u20ac"};
  const AnsiString noBuffer{3, 6, nullptr};
  const AnsiString empty{0, 0, "abc"};
  const void *none = nullptr;

  // In a wide format, %Z and %hZ take the narrow counted string, %wZ and %lZ the wide one. Each
  // writes Length bytes' worth: "abc" of "abcdef", "uvw" of "uvwxyz", and nothing for Length 0.
  EXPECT_EQ(Text(u"[%Z|%hZ|%wZ|%lZ|%wZ|%Z]", &ansi, &ansi, &unicode, &unicode, &euro, &empty),
            u"[abc|abc|uvw|uvw|\u00e9\u20ac|]");
  EXPECT_EQ(
      Text(u"[%5Z|%-5Z|%.2Z|%.1wZ|%05wZ|%*Z]", &ansi, &ansi, &ansi, &unicode, &unicode, 4, &ansi),
      u"[  abc|abc  |ab|u|00uvw| abc]");
  // A null pointer or a null Buffer prints (null), and precision 3 cuts it to (nu.
  EXPECT_EQ(Text(u"[%Z|%wZ|%Z|%.3Z]", none, none, &noBuffer, none), u"[(null)|(null)|(null)|(nu]");

  EXPECT_EQ(NarrowText("[%Z|%hZ|%wZ|%-4wZ|%Z]", &ansi, &ansi, &unicode, &unicode, none),
            "[abc|abc|uvw|uvw |(null)]");
  // A wide unit without a narrow form ends the narrow text, as with %S.
  EXPECT_EQ(NarrowText("[%Z|%wZ]", &ansi, &euro), "<-1>[abc|");

  // A wide length that is not a whole number of units is refused.
  const UnicodeString odd{5, 12, u"uvwxyz"};
  // Length 5 is two and a half wide units. Every entry point returns -1, and Text comes back
  // empty.
  EXPECT_EQ(Count(u"[%wZ]", &odd), -1);
  EXPECT_EQ(Text(u"[%wZ]", &odd), u"");
  EXPECT_EQ(NarrowText("[%wZ]", &odd), "<-1>");
}

TEST(NarrowFormat, AWideCharacterWithoutANarrowFormIsLeftOut) {
  // The runtime writes the padding in front of the missing character but
  // does not count it; the engine counts what it writes.
  EXPECT_EQ(NarrowText("[%C|%3C|%03C|%-3C|x]", 0x20AC, 0x20AC, 0x141, 0x141), "[|  |00||x]");
}

TEST(WideFormat, NarrowTextWidensByteForByte) {
  char16_t out[8];
  std::fill(std::begin(out), std::end(out), u'#');
  // Bytes 0x80 and 0xFF become U+0080 and U+00FF. The count of 3 excludes the terminator, which
  // lands in out[3] and leaves out[4] untouched.
  EXPECT_EQ(mbstowcs(out, "a\x80\xff", 8), 3u);
  EXPECT_EQ(std::u16string(out, 4), std::u16string(u"a\u0080\u00ff\0", 4));
  EXPECT_EQ(out[4], u'#');

  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(mbstowcs(out, "abcdef", 3), 3u) << "stops at the count, no terminator";
  EXPECT_EQ(std::u16string(out, 4), u"abc#");
  // A null destination returns the length needed, 6. A null source returns size_t(-1).
  EXPECT_EQ(mbstowcs(static_cast<char16_t *>(nullptr), "abcdef", 0), 6u);
  EXPECT_EQ(mbstowcs(out, nullptr, 8), static_cast<std::size_t>(-1));
}
#endif

TEST(WideFormat, ThreadsFormatIndependently) {
  const std::vector<Outcome> reference = RunAllCases();
  std::vector<std::thread> threads;
  // Each thread keeps its own counter, so no two threads write the same element. The per-thread
  // texts are compared with a single-threaded reference run.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        std::vector<Outcome> mine = RunAllCases();
        for (std::size_t i = 0; i < mine.size(); ++i)
          mismatches[t] += mine[i].text != reference[i].text;
      }
    });
  }
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
