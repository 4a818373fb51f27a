// The Linux stand-ins of the locale and code-page calls, and the conversion
// rule, built from their sources (the library does not export them).
#include "messages/ConversionCodePage.h"
#include "messages/MessageLookup.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace zeb::platform;

std::u16string Convert(UINT codePage, const std::string &bytes, int length = -1) {
  WCHAR out[512];
  int n = MultiByteToWideChar(codePage, 0, bytes.c_str(), length, out, 512);
  if (n <= 0)
    return u"<failed>";
  return std::u16string(out, static_cast<std::size_t>(n));
}

// Every row of Windows' reference tables: each byte alone and each lead byte
// with each trail byte, zero-terminated and counted.
TEST(CodePages, EveryReferenceRowConvertsAsOnWindows) {
  for (UINT codePage : {936u, 950u, 1250u, 1252u, 1253u, 1255u, 1256u}) {
    std::ifstream table(std::string(CODEPAGE_DIR) + "/cp" + std::to_string(codePage) + ".tsv");
    ASSERT_TRUE(table) << codePage;
    std::string line;
    std::size_t rows = 0;
    while (std::getline(table, line)) {
      std::size_t tab = line.find('\t');
      std::string hex = line.substr(0, tab);
      std::string bytes;
      for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      char16_t unit = static_cast<char16_t>(std::stoi(line.substr(tab + 1), nullptr, 16));
      ASSERT_EQ(Convert(codePage, bytes), (std::u16string{unit, 0})) << codePage << " " << hex;
      ASSERT_EQ(Convert(codePage, bytes, static_cast<int>(bytes.size())), std::u16string(1, unit))
          << codePage << " " << hex;
      ++rows;
    }
    EXPECT_EQ(rows, codePage == 936 || codePage == 950 ? 255u + 126u * 255u : 255u);
  }
}

TEST(CodePages, TextsMixCharactersPairsAndLoneLeadBytes) {
  // 936: "只读", "A", the invalid pair 81 30 (one '?' for both bytes), and a
  // lead byte right before the terminator (its own row, '?').
  EXPECT_EQ(Convert(936, "\xD6\xBB\xB6\xC1"
                         "A\x81\x30\xD6"),
            std::u16string(u"只读A??") + u'\0');
  // Counted input: a zero byte converts too, and a lead byte before it stands alone.
  EXPECT_EQ(Convert(950, std::string("\xA4\xA4\xA4\0A", 5), 5), std::u16string(u"中?\0A", 4));
  EXPECT_EQ(Convert(1252, "\x80\x81\xFF"), std::u16string(u"\u20AC\u0081\u00FF") + u'\0');
}

TEST(CodePages, ReturnValuesAndFailuresAreWindows) {
  const char *text = "Keine Disc"; // 10 bytes
  WCHAR out[16];
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, nullptr, 0), 11);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, 10, nullptr, 0), 10);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, out, 11), 11);
  EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xBB\xB6\xC1", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xBB\xB6\xC1", -1, out, 3), 3);

  struct Failure {
    UINT codePage;
    DWORD flags;
    const char *text;
    int length;
    int capacity;
    DWORD error;
  };
  const Failure failures[] = {
      {1252, 0, text, -1, 10, ERROR_INSUFFICIENT_BUFFER}, // no room for the terminator
      {1252, 0, text, 10, 9, ERROR_INSUFFICIENT_BUFFER},
      {936, 0, "\xD6\xBB\xB6\xC1", -1, 2, ERROR_INSUFFICIENT_BUFFER},
      {1251, 0, text, -1, 16, ERROR_INVALID_PARAMETER}, // a code page not known here
      {65001, 0, text, -1, 16, ERROR_INVALID_PARAMETER},
      {12345, 0, text, -1, 16, ERROR_INVALID_PARAMETER},
      {1252, 0x8, text, -1, 16, ERROR_INVALID_FLAGS},
      {1252, 0, nullptr, -1, 16, ERROR_INVALID_PARAMETER},
      {1252, 0, text, 0, 16, ERROR_INVALID_PARAMETER},
      {1252, 0, text, -2, 16, ERROR_INVALID_PARAMETER},
  };
  for (const Failure &f : failures) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(f.codePage, f.flags, f.text, f.length, out, f.capacity), 0)
        << f.codePage << " " << f.capacity;
    EXPECT_EQ(GetLastError(), f.error) << f.codePage << " " << f.capacity;
  }
  EXPECT_EQ(lstrlenA(text), 10);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST(Locale, LocaleNamesGiveWindowsLanguageIdentifiers) {
  const std::pair<const char *, LANGID> cases[] = {
  // Each language of the catalogue, by the locale that selects it.
#define ZEB_MESSAGE_LANGUAGE(id, tag, langId, codePage, name, locale, codes, distinct)             \
  {locale, langId},
#include "MessageLanguages.inc"
      {"de_CH.UTF-8", 0x0807},
      {"es_ES@traditional", 0x040A},
      {"fr_CA.UTF-8", 0x0C0C},
      {"zh_HK.UTF-8", 0x0C04},
      {"en_US.UTF-8", 0x0409},
      {"en_GB", 0x0809},
      {"de_DE", 0x0407},
      {"de-DE", 0x0407},
      {"DE_de.utf8", 0x0407},
      {"de_DE@euro", 0x0407},
      {"de_DE.ISO-8859-1@euro", 0x0407},
      {"zh_CN.GB18030", 0x0804},
      {"sr_RS@latin", 0x241A},
      {"sr_RS", 0x281A},
      {"de", 0x0407},
      {"zh", 0x0804},
      {"es", 0x0C0A},
      {"de_BE.UTF-8", 0x0007},
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"C.UTF-8", 0x0409},
      {"", 0x0409},
      {nullptr, 0x0409},
      {"xx_YY.UTF-8", 0x0409},
      {"d", 0x0409},
      {"german", 0x0409},
  };
  for (auto [name, langId] : cases)
    EXPECT_EQ(LangIdFromLocaleName(name), langId) << (name ? name : "(null)");
}

TEST(Locale, LocaleInfoGivesTheAnsiCodePageAsText) {
  const std::pair<LCID, const char *> cases[] = {
  // Each language of the catalogue and its stored texts' code page.
#define ZEB_MESSAGE_LANGUAGE(id, tag, langId, codePage, name, locale, codes, distinct)             \
  {langId, #codePage},
#include "MessageLanguages.inc"
      {0x0419, "1251"},
      {0x0411, "932"},
      {0x0439, "0"},
  };
  for (auto [lcid, text] : cases) {
    char buf[8] = {};
    EXPECT_EQ(GetLocaleInfoA(lcid, LOCALE_IDEFAULTANSICODEPAGE, buf, 7),
              static_cast<int>(std::strlen(text)) + 1);
    EXPECT_STREQ(buf, text) << std::hex << lcid;
  }
  char buf[8];
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 5);
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_IDEFAULTANSICODEPAGE, buf, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(0x0407, 0x0002 /* LOCALE_SLANGUAGE */, buf, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(GetLocaleInfoA(0x7777, LOCALE_IDEFAULTANSICODEPAGE, buf, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Each thread has its own locale; CP_THREAD_ACP follows it, GetACP does not.
TEST(Locale, ThreadLocaleIsPerThreadAndDrivesThreadAnsiCodePage) {
  const UINT acp = GetACP();
  const LCID start = GetThreadLocale();
  EXPECT_EQ(start, GetUserDefaultLCID());
  std::thread([&] {
    EXPECT_TRUE(SetThreadLocale(0x0804));
    EXPECT_EQ(GetThreadLocale(), 0x0804u);
    EXPECT_EQ(Convert(CP_THREAD_ACP, "\xD6\xBB\xB6\xC1"), std::u16string(u"只读") + u'\0');
    EXPECT_TRUE(SetThreadLocale(0x0408));
    EXPECT_EQ(Convert(CP_THREAD_ACP, "\xC4\xE5\xED"), std::u16string(u"Δεν") + u'\0');
    EXPECT_EQ(GetACP(), acp);
    SetLastError(0);
    EXPECT_FALSE(SetThreadLocale(0x7777));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadLocale(), 0x0408u);
  }).join();
  EXPECT_EQ(GetThreadLocale(), start);
}

TEST(Version, ReportsNtSixTwo) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  info.dwOSVersionInfoSize = 275;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// The older-Windows rule reads the thread locale's ANSI code page, and falls
// back to GetACP for a locale without one.
TEST(ConversionRule, BothRulesGiveTheirCodePage) {
  using zeb::messages::CodePageOfRule;
  using zeb::messages::ConversionRule;
  EXPECT_EQ(zeb::messages::ChooseConversionRule(), ConversionRule::ThreadAnsiCodePage);
  std::thread([] {
    EXPECT_EQ(CodePageOfRule(ConversionRule::ThreadAnsiCodePage), CP_THREAD_ACP);
    ASSERT_TRUE(SetThreadLocale(0x0408));
    EXPECT_EQ(CodePageOfRule(ConversionRule::ThreadLocaleCodePage), 1253u);
    ASSERT_TRUE(SetThreadLocale(0x0804));
    EXPECT_EQ(CodePageOfRule(ConversionRule::ThreadLocaleCodePage), 936u);
    ASSERT_TRUE(SetThreadLocale(0x0439)); // Hindi: Unicode only
    EXPECT_EQ(CodePageOfRule(ConversionRule::ThreadLocaleCodePage), GetACP());
  }).join();
  EXPECT_EQ(zeb::messages::ConversionCodePage(), CP_THREAD_ACP);
}

// The machine's locale is read from the environment once, the first time it
// is asked, and kept. A fresh process (gtest's threadsafe death-test style
// starts one) sets it up before asking.
TEST(LocaleEnvironment, IsReadOnceAndKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"})
          unsetenv(name);
        setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
        setenv("LC_CTYPE", "el_GR.UTF-8", 1);
        bool ok = GetSystemDefaultLangID() == 0x0407 && GetThreadLocale() == 0x0408 &&
                  GetUserDefaultLCID() == 0x0408 && GetACP() == 1253;
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        ok = ok && GetSystemDefaultLangID() == 0x0407 && GetACP() == 1253;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"})
          unsetenv(name);
        setenv("LANG", "zh_TW.UTF-8", 1);
        setenv("LC_ALL", "", 1); // empty counts as unset
        bool ok =
            GetSystemDefaultLangID() == 0x0404 && GetACP() == 950 && GetThreadAnsiCodePage() == 950;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"})
          unsetenv(name);
        bool ok = GetSystemDefaultLangID() == 0x0409 && GetACP() == 1252;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Under rule A each thread's messages are read with its own thread's code
// page: the stored 936 bytes of "只读" (D6 BB B6 C1) as Chinese on one thread,
// as code page 1252 on a thread whose locale is German, and not at all on a
// thread whose code page the conversion does not know (no message: the caller
// falls back to the name). Run in a fresh process whose machine is Chinese.
int ThreadsReadWithTheirOwnCodePage() {
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"})
    unsetenv(name);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  auto lookUp = [](LCID locale) {
    if (locale && !SetThreadLocale(locale))
      return std::u16string(u"<no locale>");
    WCHAR *text = zeb::messages::LookUpMessage(0xC201004E);
    return text ? std::u16string(text) : std::u16string(u"<none>");
  };
  std::u16string own, german, russian;
  std::thread a([&] { own = lookUp(0); });
  std::thread b([&] { german = lookUp(0x0407); });
  std::thread c([&] { russian = lookUp(0x0419); });
  a.join();
  b.join();
  c.join();
  return own == u"只读" && german == u"\u00D6\u00BB\u00B6\u00C1" && russian == u"<none>" ? 0 : 1;
}

TEST(MessageLookup, EachThreadReadsWithItsOwnCodePage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ThreadsReadWithTheirOwnCodePage()), ::testing::ExitedWithCode(0), "");
}

} // namespace
