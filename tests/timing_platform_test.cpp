// The Linux stand-ins behind the timer log: the temporary folder, path
// joining, long path names, formatting with a count, and the clock texts.
#include "platform/Platform.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace zeb::platform;

std::string U8(const WCHAR *text) { return Utf16ToUtf8(text); }

std::u16string U16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(PathAppend, JoinsWithExactlyOneSeparator) {
  struct Case {
    const char *path, *more, *joined;
  } const cases[] = {
      {"/tmp/", "Tarvo_Temp", "/tmp/Tarvo_Temp"},
      {"/tmp", "Tarvo_Temp", "/tmp/Tarvo_Temp"},
      {"/tmp/", "/Tarvo_Temp", "/tmp/Tarvo_Temp"},
      {"", "Tarvo_Temp", "Tarvo_Temp"},
      {"/", "x", "/x"},
      {"a", "", "a"},
  };
  for (const Case &c : cases) {
    WCHAR path[MAX_PATH] = {};
    std::u16string start = U16(c.path);
    std::copy(start.begin(), start.end(), path);
    EXPECT_TRUE(PathAppendW(path, U16(c.more).c_str())) << c.path << " + " << c.more;
    EXPECT_EQ(U8(path), c.joined) << c.path << " + " << c.more;
  }
}

TEST(PathAppend, RefusesAndKeepsThePathWhenTheResultDoesNotFit) {
  WCHAR path[MAX_PATH] = {};
  const std::u16string start(250, u'p');
  std::copy(start.begin(), start.end(), path);
  EXPECT_TRUE(PathAppendW(path, u"12345678")); // 250 + 1 + 8 + terminator = 260
  EXPECT_FALSE(PathAppendW(path, u"x"));
  EXPECT_EQ(U8(path), std::string(250, 'p') + "/12345678");
}

TEST(TempPath, IsTmpdirOrTmpWithATrailingSeparator) {
  const char *saved = std::getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char *tmpdir, *path;
  } const cases[] = {
      {"/var/x", "/var/x/"},
      {"/var/x/", "/var/x/"},
      {"/tmp/B\xC3\xBCr\xC3\xB6 \xF0\x9F\x93\x80", "/tmp/B\xC3\xBCr\xC3\xB6 \xF0\x9F\x93\x80/"},
      {"", "/tmp/"},
      {nullptr, "/tmp/"}};
  for (const Case &c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    WCHAR buffer[MAX_PATH + 1] = {};
    // The count is in 16-bit units, terminator excluded.
    const DWORD written = GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(written, std::char_traits<char16_t>::length(buffer));
    EXPECT_EQ(U8(buffer), c.path);
  }
  // Too small a buffer: left untouched, the size needed comes back.
  setenv("TMPDIR", "/var/x", 1);
  WCHAR small[4] = {};
  EXPECT_EQ(GetTempPathW(4, small), 8u);
  EXPECT_EQ(small[0], 0);
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(LongPathName, ResolvesInPlaceAndKeepsTheTrailingSeparator) {
  const fs::path real = fs::canonical(fs::temp_directory_path());
  WCHAR path[MAX_PATH + 1] = {};
  const std::u16string dotted = U16((real / "." / "").string());
  std::copy(dotted.begin(), dotted.end(), path);
  EXPECT_GT(GetLongPathNameW(path, path, MAX_PATH), 0u);
  EXPECT_EQ(U8(path), real.string() + "/");
  EXPECT_EQ(GetLongPathNameW(u"/no/such/folder", path, MAX_PATH), 0u);
}

int Format(char *buffer, std::size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

TEST(Vsnprintf, WritesAtMostCountCharactersWithTheMicrosoftResults) {
  struct Case {
    const char *text;
    int result;
    const char *buffer; // the 8 characters after the call, '#' untouched
  } const cases[] = {
      {"abc", 3, "abc\0####"},
      {"abcde", 5, "abcde###"}, // exactly the count: no terminator
      {"abcdefgh", -1, "abcde###"},
  };
  for (const Case &c : cases) {
    char buffer[8];
    std::fill(buffer, buffer + 8, '#');
    EXPECT_EQ(Format(buffer, 5, "%s", c.text), c.result) << c.text;
    EXPECT_EQ(std::string(buffer, 8), std::string(c.buffer, 8)) << c.text;
  }
  // A longer text than the stack fallback holds.
  std::string big(2000, '#');
  EXPECT_EQ(Format(big.data(), 1000, "%s", std::string(1500, 'z').c_str()), -1);
  EXPECT_EQ(big, std::string(1000, 'z') + std::string(1000, '#'));
}

TEST(ClockTexts, AreEightCharactersOfDateAndTime) {
  char date[16], time[16];
  EXPECT_EQ(_strdate(date), date);
  EXPECT_EQ(_strtime(time), time);
  EXPECT_TRUE(std::regex_match(date, std::regex("(0[1-9]|1[0-2])/[0-3][0-9]/[0-9]{2}"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << time;
}

} // namespace
