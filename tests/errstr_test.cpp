// ZEBErrStr through the library's exports: the three constructors, copies,
// and what an object holds when its text cannot be made. The ErrStrGerman
// suite runs in a process started with LANG=de_DE.UTF-8, the others with C.
#include <ZEBError/ZEBError.h>

#include "WideText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

// Reinterprets a char16_t literal as the non-const unsigned short pointer the wide constructor
// takes; the cast relies on both types being 16-bit units, so the text's units pass unchanged.
unsigned short *W(const char16_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<char16_t *>(text));
}
// Narrow counterpart of W: it only drops const so that a literal can be passed as a format.
char *N(const char *text) { return const_cast<char *>(text); }

// Copies the object's text up to its terminator through the unsigned short* conversion; a null
// result becomes "<null>", which no test expects, so a null text fails the comparison visibly
// instead of crashing.
std::u16string Text(ZEBErrStr &s) {
  const unsigned short *text = s;
  return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : u"<null>";
}

TEST(ErrStr, WideFormatsGiveTheirTexts) {
  ZEBErrStr plain(W(u"Error stack empty."));
  EXPECT_EQ(Text(plain), u"Error stack empty.");
  ZEBErrStr empty(W(u""));
  EXPECT_EQ(Text(empty), u"");
  ZEBErrStr line(W(u"%s(%d): %s\n"), u".\\ZEBError", 221, u"Error stack empty.");
  EXPECT_EQ(Text(line), u".\\ZEBError(221): Error stack empty.\n");
  // %S takes a narrow string and %s a wide one, %c takes a wide character and %C a narrow one, and
  // %I64d takes a 64-bit integer; %5.1f pads 2.25 to five characters.
  ZEBErrStr mixed(W(u"%S/%s/%c/%C/%5.1f/%08X/%I64d"), "narrow", u"wide\u20AC", 0x263A, 'n', 2.25,
                  0xBEEFu, -1234567890123ll);
  EXPECT_EQ(Text(mixed), u"narrow/wide\u20AC/\u263A/n/  2.3/0000BEEF/-1234567890123");
}

// The narrow format is widened, but its arguments keep the wide-constructor meaning: %s still
// expects a wide string and %S a narrow one.
TEST(ErrStr, NarrowFormatsAreWidenedButTheirArgumentsAreNot) {
  ZEBErrStr number(N("Error %d."), 7);
  EXPECT_EQ(Text(number), u"Error 7.");
  ZEBErrStr wide(N("%s"), u"wide \u00e9\U0001F600");
  EXPECT_EQ(Text(wide), u"wide \u00e9\U0001F600");
  ZEBErrStr narrow(N("<%S>"), "narrow");
  EXPECT_EQ(Text(narrow), u"<narrow>");
  // Bytes of 0x80 and above become the code unit of the same value (0xE9 to U+00E9, 0xFF to
  // U+00FF), so no code page is applied to a narrow format.
  ZEBErrStr bytes(N("\xe9t\xe9 \x80\xff %d"), 7);
  EXPECT_EQ(Text(bytes), u"\u00e9t\u00e9 \u0080\u00ff 7");
  ZEBErrStr empty(N(""));
  EXPECT_EQ(Text(empty), u"");
}

TEST(ErrStr, NarrowFormatsOfAnyLengthAreConvertedWhole) {
  // Each format is length-2 'x' characters followed by "%d"; for 254 that is 252 x's and then
  // "42". Lengths around 255 and 256 and far beyond check that no part of the format is dropped.
  for (std::size_t length : {254u, 255u, 256u, 257u, 1000u, 100000u}) {
    std::string format(length - 2, 'x');
    format += "%d";
    ZEBErrStr s(N(format.c_str()), 42);
    std::u16string expected(length - 2, u'x');
    expected += u"42";
    EXPECT_EQ(Text(s), expected) << length;
  }
}

// None of these can give a text: null formats, %n in both forms, a field width beyond INT_MAX, and
// two fields whose total passes INT_MAX (a width of 2147483647 plus at least one more character).
// Each must still give a non-null, empty string.
TEST(ErrStr, ATextThatCannotBeMadeIsEmptyNeverNull) {
  int target = 0;
  ZEBErrStr nullWide(static_cast<unsigned short *>(nullptr), 1);
  ZEBErrStr nullNarrow(static_cast<char *>(nullptr), 1);
  ZEBErrStr writeThrough(W(u"abc%n"), &target);
  ZEBErrStr writeThroughNarrow(N("abc%n"), &target);
  ZEBErrStr tooWide(W(u"%2147483648d"), 1);
  ZEBErrStr tooLong(W(u"%2147483647d%d"), 1, 2);
  for (ZEBErrStr *s :
       {&nullWide, &nullNarrow, &writeThrough, &writeThroughNarrow, &tooWide, &tooLong}) {
    ASSERT_NE(static_cast<unsigned short *>(*s), nullptr);
    EXPECT_EQ(Text(*s), u"");
  }
  // target is still 0, so neither %n form wrote through its argument.
  EXPECT_EQ(target, 0);
  // Copies of empty objects own their own buffers too.
  ZEBErrStr copy(nullWide);
  // Both copy construction and assignment from empty objects must yield a valid empty text.
  copy = writeThrough;
  EXPECT_EQ(Text(copy), u"");
}

// The macro lists each included format twice: as the narrow literal, and as the same literal with
// the u prefix, so both constructors see identical text.
TEST(ErrStr, NInEveryFormIsRefusedAndWritesNothing) {
  struct WriteThrough {
    const char *narrow;
    const char16_t *wide;
  } const formats[] = {
#define WRITE_THROUGH_FORMAT(text) {text, u"" text},
#include "data/format_write_through.inc"
#undef WRITE_THROUGH_FORMAT
  };
  for (const WriteThrough &format : formats) {
    // 77 is a sentinel; any write through %n would change it.
    int target = 77;
    ZEBErrStr wide(W(format.wide), &target);
    ZEBErrStr narrow(N(format.narrow), &target);
    EXPECT_EQ(Text(wide), u"") << format.narrow;
    EXPECT_EQ(Text(narrow), u"") << format.narrow;
    EXPECT_EQ(target, 77) << format.narrow << " wrote through its argument";
  }
}

// Every conversion returns the same pointer, so the text is held by the object and is not rebuilt
// for each call.
TEST(ErrStr, TheConversionYieldsTheSameOwnedText) {
  ZEBErrStr s(W(u"%d-%d"), 1, 2);
  unsigned short *first = s;
  unsigned short *second = s;
  EXPECT_EQ(first, second);
  EXPECT_EQ(Text(s), u"1-2");
  EXPECT_EQ(static_cast<unsigned short *>(s), first);
}

TEST(ErrStr, CopiesOwnTheirBuffers) {
  ZEBErrStr original(W(u"first %d"), 1);
  ZEBErrStr copy(original);
  // Different pointers show that the copy holds its own buffer and does not share the source's.
  EXPECT_NE(static_cast<unsigned short *>(copy), static_cast<unsigned short *>(original));
  EXPECT_EQ(Text(copy), u"first 1");

  // The target starts out with a longer text, so assignment has to replace it with the shorter one
  // completely.
  ZEBErrStr target(W(u"a much longer text than the source %s"), u"has");
  ZEBErrStr &result = (target = original);
  EXPECT_EQ(&result, &target);
  EXPECT_NE(static_cast<unsigned short *>(target), static_cast<unsigned short *>(original));
  EXPECT_EQ(Text(target), u"first 1");

  // Self-assignment must leave the text intact rather than freeing it before copying.
  target = target;
  EXPECT_EQ(Text(target), u"first 1");
  {
    // temporary is destroyed at the end of the block, so target and copy must keep texts of their
    // own after that.
    ZEBErrStr temporary(W(u"temporary"));
    target = temporary;
    copy = temporary;
  }
  EXPECT_EQ(Text(target), u"temporary");
  EXPECT_EQ(Text(copy), u"temporary");
  EXPECT_EQ(Text(original), u"first 1");

  // Filling and then growing the vector copies both texts into many elements and moves them
  // through reallocation.
  std::vector<ZEBErrStr> many(50, original);
  many.resize(200, target);
  EXPECT_EQ(Text(many.front()), u"first 1");
  EXPECT_EQ(Text(many.back()), u"temporary");
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The data size of this process in bytes, from /proc.
std::size_t DataSize() {
  // VmData is reported in kB, hence the factor of 1024; 0 is returned if the line is missing.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmData:", 0) == 0)
      return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// In a child process whose data size is capped, so that large allocations fail.
TEST(ErrStrDeathTest, FailedAllocationsLeaveEmptyTexts) {
  // The 50 MB source is built before the cap is set, so it succeeds. With the data size then
  // capped at current use plus 16 MB, the 2 GB text, the copy of the source and the assignment
  // from it each fail to allocate and must be empty, while the source keeps all 26214400 units.
  // Exit code 3 reports that setrlimit failed.
  EXPECT_EXIT(
      {
        ZEBErrStr source(W(u"%26214400d"), 1); // 50 MB of text
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = DataSize() + (16u << 20);
        if (setrlimit(RLIMIT_DATA, &limit) != 0)
          std::exit(3);
        ZEBErrStr huge(W(u"%1073741823d"), 1); // 2 GB
        ZEBErrStr copy(source);
        ZEBErrStr assigned(W(u"small"));
        assigned = source;
        auto length = [](ZEBErrStr &s) {
          // Counts units up to the terminator; this relies on the conversion never being null.
          return std::char_traits<char16_t>::length(
              reinterpret_cast<const char16_t *>(static_cast<unsigned short *>(s)));
        };
        bool ok = length(huge) == 0 && length(copy) == 0 && length(assigned) == 0 &&
                  length(source) == 26214400u;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

// Run with LC_ALL=C: no message language, so names and hex texts.
TEST(ErrStrCatalogue, CodesWithoutMessagesGiveTheirNamesOrHexTexts) {
  // Without a message language, a known code without a message gives its hex digits, a named code
  // gives its name and ignores its arguments, and a value outside the catalogue gives lowercase
  // hex.
  ZEBErrStr fail(0x80004005u);
  EXPECT_EQ(Text(fail), u"80004005");
  ZEBErrStr named(0xC201001Bu, u"ignored");
  EXPECT_EQ(Text(named), u"E_FILE_NOT_FOUND");
  ZEBErrStr outside(0xC2010025u);
  EXPECT_EQ(Text(outside), u"c2010025");
}

TEST(ErrStrCatalogue, TheTextIsTheObjectsOwnCopy) {
  ZEBErrStr fail(0x80004005u);
  // ZEBGetErrorCode returns the catalogue's own pointer. The object's text must be a different
  // buffer, so a later lookup that reuses the catalogue buffer leaves it unchanged.
  const unsigned short *catalogue = ZEBGetErrorCode(0x80004005u);
  EXPECT_NE(static_cast<const unsigned short *>(fail), catalogue);
  ZEBGetErrorCode(0x12345678u); // reuses the catalogue's hex buffer
  EXPECT_EQ(Text(fail), u"80004005");
}

// Run with LANG=de_DE.UTF-8: the German messages are the formats.
TEST(ErrStrGerman, MessagesAreFilledFromTheArguments) {
  // The German message for this code serves as a wide format and is filled with the path argument.
  ZEBErrStr missing(0xC201001Bu, u"C:\\Projekt\\Men\u00fc.xml");
  EXPECT_EQ(Text(missing), u"Datei: <C:\\Projekt\\Men\u00fc.xml> ist nicht vorhanden");
  ZEBErrStr example(0xC201001Au, 42);
  EXPECT_EQ(Text(example), u"Fehlerbeschreibung mit Optionsargumenten 42");
  ZEBErrStr target(0xC2010037u, -3);
  EXPECT_EQ(Text(target),
            u"Ung\u00fcltiges Befehlsziel <-3>, Ziel muss Titel oder Men\u00fc sein.");
  // A code with no message keeps its hex text even in German.
  ZEBErrStr fail(0x80004005u);
  EXPECT_EQ(Text(fail), u"80004005");
}

// Four threads each build 2000 formatted, coded and copied texts and compare them with snprintf
// results. Each thread counts only into its own slot, so mismatches needs no lock.
TEST(ErrStr, ThreadsBuildTextsIndependently) {
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&mismatches, t] {
      for (int i = 0; i < 2000; ++i) {
        ZEBErrStr wide(W(u"%s %d %.2f"), u"thread", t * 100000 + i, 0.5 * i);
        ZEBErrStr code(0x80000000u + static_cast<ZEB_ULONG>(t * 100000 + i));
        ZEBErrStr copy(wide);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "thread %d %.2f", t * 100000 + i, 0.5 * i);
        char hex[16];
        // The expected text is lowercase hex, as the code constructor gives for these values.
        std::snprintf(hex, sizeof(hex), "%x", 0x80000000u + static_cast<unsigned>(t * 100000 + i));
        mismatches[t] += U8(static_cast<unsigned short *>(copy)) != expected;
        mismatches[t] += U8(static_cast<unsigned short *>(code)) != hex;
      }
    });
  }
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
