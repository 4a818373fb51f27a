// zeberr's messages: the machine's language by default, or --lang.
#include "MessageLanguages.h"
#include "platform/LocaleProcess.h"

#include <gtest/gtest.h>

namespace {

// Tags are accepted with '-' or '_' and in any letter case. Hexadecimal language ids need a 0x or
// 0X prefix and may have three or four digits. Each accepted form yields exactly one language.
TEST(ZeberrLanguages, AcceptedForms) {
  const std::pair<const char *, std::uint16_t> cases[] = {
      {"de-DE", 0x0407},  {"de_DE", 0x0407}, {"DE-de", 0x0407}, {"0x0407", 0x0407},
      {"0X0c0a", 0x0C0A}, {"zh-TW", 0x0404}, {"0x804", 0x0804}, {"he_il", 0x040D},
  };
  for (auto [text, langId] : cases) {
    zeberr::ParsedLanguages parsed = zeberr::ParseLanguageArgument(text);
    EXPECT_EQ(parsed.error, "") << text;
    ASSERT_EQ(parsed.languages.size(), 1u) << text;
    EXPECT_EQ(parsed.languages[0].langId, langId) << text;
  }
  // "all" yields the whole catalogue, twelve languages, in the order the twelve-language listing
  // below prints them.
  zeberr::ParsedLanguages all = zeberr::ParseLanguageArgument("all");
  ASSERT_EQ(all.languages.size(), 12u);
  EXPECT_STREQ(all.languages.front().tag, "ar-SA");
  EXPECT_STREQ(all.languages.back().tag, "hu-HU");
}

// Refused: languages outside the catalogue, a bare "de", empty input, "0x" with no digits, an id
// too wide, a tag with a trailing part, and an embedded line feed. The error must stay on one
// line, even when the argument itself holds a line feed.
TEST(ZeberrLanguages, OtherLanguagesAreRefused) {
  for (const char *text :
       {"en-US", "0x0409", "0x0807", "de", "", "0x", "0x1000407", "de-DE-x", "de\nDE"}) {
    zeberr::ParsedLanguages parsed = zeberr::ParseLanguageArgument(text);
    EXPECT_TRUE(parsed.languages.empty()) << text;
    EXPECT_NE(parsed.error.find("not a language of the catalogue"), std::string::npos) << text;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << text;
  }
}

// Runs zeberr with args, and with the environment settings in locale that pick its language.
zeb::platform::LocaleProcessResult Zeberr(std::vector<std::string> args,
                                          std::initializer_list<std::string> locale) {
  return zeb::platform::RunWithLocale(ZEBERR_EXE, args, locale);
}

TEST(ZeberrMessages, DefaultIsTheMachinesLanguage) {
  zeb::platform::LocaleProcessResult german =
      Zeberr({"0xC201001B", "80004005"}, {"LANG=de_DE.UTF-8"});
  // Status 1 because 80004005 is not catalogued. An unknown code prints its hexadecimal text in
  // place of a name.
  EXPECT_EQ(german.status, 1);
  EXPECT_EQ(german.out, "C201001B  E_FILE_NOT_FOUND  Datei: <%s> ist nicht vorhanden\n"
                        "80004005  80004005\n");
  // The English locale prints no message column, only the code and its name.
  zeb::platform::LocaleProcessResult english = Zeberr({"0xC201001B"}, {"LANG=en_US.UTF-8"});
  EXPECT_EQ(english.out, "C201001B  E_FILE_NOT_FOUND\n");

  zeb::platform::LocaleProcessResult json =
      Zeberr({"--json", "C201004E", "C2010107"}, {"LC_ALL=zh_CN.UTF-8"});
  EXPECT_NE(json.out.find("\"name\": \"DSPROJECT_E_READ_ONLY\", \"message\": \"只读\"}"),
            std::string::npos)
      << json.out;
  // The message is null when the catalogue has no Arabic text for the code.
  json = Zeberr({"--json", "C2010107"}, {"LC_ALL=ar_SA.UTF-8"});
  EXPECT_NE(json.out.find("\"message\": null}"), std::string::npos) << json.out;
}

// --lang overrides the French locale and prints the message on its own line, labelled with the
// language tag. Both a tag and a hexadecimal id select the same language.
TEST(ZeberrMessages, LangShowsOneLanguageWhateverTheMachine) {
  const char *expected = "C201001B  E_FILE_NOT_FOUND\n  de-DE  Datei: <%s> ist nicht vorhanden\n";
  for (const char *lang : {"de-DE", "0x0407"}) {
    zeb::platform::LocaleProcessResult run =
        Zeberr({"--lang", lang, "E_FILE_NOT_FOUND"}, {"LC_ALL=fr_FR.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected) << lang;
  }
}

TEST(ZeberrMessages, LangAllShowsTheTwelveLabelled) {
  // The empty setting list leaves the locale alone. el-GR has no text for this code, so it prints
  // "(no message)".
  zeb::platform::LocaleProcessResult run = Zeberr({"--lang", "all", "0xC201013F"}, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "C201013F  E_XML_LOAD_FAILURE\n"
                     "  ar-SA  تعذر تحميل ملف XML\n"
                     "  zh-CN  无法加载 XML 文档。\n"
                     "  zh-TW  無法載入 XML 文件。\n"
                     "  cs-CZ  Soubor XML se nepodařilo načíst.\n"
                     "  da-DK  XML-filen kunne ikke indlæses.\n"
                     "  de-DE  Die XML-Datei konnte nicht geladen werden.\n"
                     "  el-GR  (no message)\n"
                     "  es-ES  No se pudo cargar el archivo XML\n"
                     "  fi-FI  XML-tiedoston lataaminen epäonnistui\n"
                     "  fr-FR  Impossible de charger le fichier XML.\n"
                     "  he-IL  טעינת קובץ ה-XML נכשלה\n"
                     "  hu-HU  Nem sikerült betölteni az XML-fájlt\n");

  zeb::platform::LocaleProcessResult json =
      Zeberr({"--json", "--lang", "all", "0xC2010160", "0x1"}, {});
  // Status 1 because 0x1 is not catalogued. The unknown code is named "1" and gets null for every
  // language.
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find("\"de-DE\": \"Keine Disc im Laufwerk\", \"el-GR\": \"Δεν υπάρχει"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"1\", \"messages\": {\"ar-SA\": null, \"zh-CN\": null"),
            std::string::npos)
      << json.out;
}

// As many codes as the command line holds: the run in the other language gets
// each distinct code once and in batches, not a command line over the limit.
TEST(ZeberrMessages, LangTakesAsManyCodesAsTheCommandLine) {
  // 120000 arguments of "0" sit between the codes. Every argument, duplicates included, must still
  // be printed in command-line order.
  std::vector<std::string> args = {"--lang", "de-DE", "C201001B"};
  args.insert(args.end(), 120000, "0");
  args.push_back("C201013F");
  args.push_back("C201001B");
  zeb::platform::LocaleProcessResult run = Zeberr(args, {});
  EXPECT_EQ(run.status, 1);
  const std::string file = "C201001B  E_FILE_NOT_FOUND\n  de-DE  Datei: <%s> ist nicht vorhanden\n";
  // Code 0 is not catalogued, so its name is its hexadecimal text "0" and the run ends with status
  // 1.
  const std::string zero = "00000000  0\n  de-DE  (no message)\n";
  std::string expected = file;
  for (int i = 0; i < 120000; ++i)
    expected += zero;
  expected += "C201013F  E_XML_LOAD_FAILURE\n  de-DE  Die XML-Datei konnte nicht geladen werden.\n";
  expected += file;
  // EXPECT_TRUE instead of EXPECT_EQ, so that a failure prints only the first and last 200
  // characters of the output.
  EXPECT_TRUE(run.out == expected)
      << run.out.substr(0, 200) << "..."
      << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0);
}

TEST(ZeberrMessages, BadLanguagesAreUsageErrors) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--lang"}, {"--lang", "en-US", "0x1"}, {"0x1", "--lang", "xx"}}) {
    // Goes through /bin/sh so that 2>&1 merges standard error into the captured output. "$0" is
    // ZEBERR_EXE and "$@" holds the test's arguments.
    std::vector<std::string> shellArgs = {"-c", "\"$0\" \"$@\" 2>&1", ZEBERR_EXE};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    zeb::platform::LocaleProcessResult run = zeb::platform::RunWithLocale("/bin/sh", shellArgs, {});
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out.rfind("zeberr: ", 0), 0u) << run.out;
    // The only line feed is the last character, so the output is exactly one line.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  }
}

} // namespace
