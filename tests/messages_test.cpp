// The message lookup through the library, each locale in a process of its own
// (messages_probe started with that locale environment).
#include "WideText.h"
#include "platform/LocaleProcess.h"

#include <ZEBError/ZEBError.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Every catalogued code, expanded from the same names file that the probe uses for --all, so both
// sides list the same codes.
const std::vector<std::uint32_t> kCatalogue = {
#define ZEB_ERROR(code, name) code,
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
};

// One probe line: the text rebuilt from its hex UTF-16 units, and whether ZEBGetFormattedError
// gave the same text.
struct Probed {
  std::u16string text;
  bool formattedSame = false;
};

// What the library gives for each code under `locale`; "--all" for every
// catalogued code and a few values outside the catalogue.
std::map<std::uint32_t, Probed> Probe(std::initializer_list<std::string> locale,
                                      const std::vector<std::string> &args) {
  // The probe runs with only the given locale variables; a non-zero exit is recorded as a failure,
  // but its output is still parsed.
  zeb::platform::LocaleProcessResult run =
      zeb::platform::RunWithLocale(MESSAGES_PROBE, args, locale);
  EXPECT_EQ(run.status, 0);
  std::map<std::uint32_t, Probed> out;
  std::istringstream lines(run.out);
  std::string line;
  // Each line is CODE, a tab, space-separated hex units, a tab, then same or differs; an empty
  // units field gives an empty text.
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string code, units, same;
    std::getline(fields, code, '\t');
    std::getline(fields, units, '\t');
    std::getline(fields, same);
    Probed p;
    std::istringstream hex(units);
    unsigned unit;
    // std::hex persists on the stream, and the loop stops at the end or at the first token that is
    // not hex.
    while (hex >> std::hex >> unit)
      p.text += static_cast<char16_t>(unit);
    p.formattedSame = same == "same";
    // Lines are keyed by the code parsed back from hex, so a code printed twice keeps only its
    // last line.
    out[static_cast<std::uint32_t>(std::stoul(code, nullptr, 16))] = p;
  }
  return out;
}

// Eight uppercase hex digits per code, which the probe reads back with base 16.
std::vector<std::string> Hex(std::initializer_list<std::uint32_t> codes) {
  std::vector<std::string> out;
  for (std::uint32_t c : codes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", c);
    out.emplace_back(buf);
  }
  return out;
}

// Looked up in this test process, not in the probe; this is the fallback a code shows when a
// language has no message for it.
std::string Name(std::uint32_t code) { return U8(ZEBGetErrorCode(code)); }

// withMessage is how many catalogued codes should show a text other than their name under this
// language.
struct Language {
  const char *locale;
  std::size_t withMessage;
};
const Language kLanguages[] = {
#define ZEB_MESSAGE_LANGUAGE(id, tag, langId, codePage, name, locale, codes, distinct)             \
  {locale, codes},
#include "MessageLanguages.inc"
};

// Each row starts a probe of its own with LC_ALL set. Messages come back unfilled, with %s and %d
// still in them.
TEST(MessageLookup, SampleRowsReadExactly) {
  struct Row {
    const char *locale;
    std::uint32_t code;
    const char *text;
  };
  const Row rows[] = {
      {"de_DE.UTF-8", 0xC201001A, "Fehlerbeschreibung mit Optionsargumenten %d"},
      {"de_DE.UTF-8", 0xC201001B, "Datei: <%s> ist nicht vorhanden"},
      {"fr_FR.UTF-8", 0xC201001B, "Le fichier : <%s> est introuvable."},
      {"zh_CN.UTF-8", 0xC201001B, "文件：<%s> 不存在"},
      {"de_DE.UTF-8", 0xC2010037, "Ungültiges Befehlsziel <%d>, Ziel muss Titel oder Menü sein."},
      {"es_ES.UTF-8", 0xC2010037,
       "Destino no válido <%d> para el comando; debe ser un título o un menú"},
      {"zh_CN.UTF-8", 0xC201004E, "只读"},
      {"de_DE.UTF-8", 0xC20100C0,
       "Die DSBurner-Komponente wurde für die exklusive Verwendung reserviert oder es findet "
       "zurzeit ein aktiver Brennvorgang im System statt."},
      {"fr_FR.UTF-8", 0xC201016E, "L’ouverture du tiroir/l’éjection a échoué."},
      {"ar_SA.UTF-8", 0xC2010160, "لا يوجد قرص في محرك الأقراص"},
      {"zh_CN.UTF-8", 0xC2010160, "刻录机中没有光盘"},
      {"zh_TW.UTF-8", 0xC2010160, "燒錄器中沒有光碟"},
      {"cs_CZ.UTF-8", 0xC2010160, "V jednotce není disk."},
      {"da_DK.UTF-8", 0xC2010160, "Der er ingen disk i drevet"},
      {"de_DE.UTF-8", 0xC2010160, "Keine Disc im Laufwerk"},
      {"el_GR.UTF-8", 0xC2010160, "Δεν υπάρχει δίσκος στη μονάδα"},
      {"es_ES.UTF-8", 0xC2010160, "No hay disco en la unidad"},
      {"fi_FI.UTF-8", 0xC2010160, "Asemassa ei ole levyä"},
      {"fr_FR.UTF-8", 0xC2010160, "Le graveur ne contient pas de disque."},
      {"he_IL.UTF-8", 0xC2010160, "אין תקליטור בכונן"},
      {"hu_HU.UTF-8", 0xC2010160, "Nincs lemez a meghajtóban"},
      // The rows that the language table leaves without a message.
      {"fr_FR.UTF-8", 0xC2010107, "KP_ROM call failure."},
      {"fr_FR.UTF-8", 0xC201013C, "KP_ROM call failure."},
      {"ar_SA.UTF-8", 0xC2010107, "E_BDMV_FORMATTER_ROM_FAILURE"},
      {"hu_HU.UTF-8", 0xC201013C, "E_HDDVD_FORMATTER_ROM_FAILURE"},
      {"el_GR.UTF-8", 0xC201013F, "E_XML_LOAD_FAILURE"},
  };
  for (const Row &row : rows) {
    auto probed = Probe({std::string("LC_ALL=") + row.locale}, Hex({row.code}));
    // probed[row.code] adds an empty entry if the probe printed no line for the code, so a missing
    // line shows up as an empty-text mismatch.
    EXPECT_EQ(U8(probed[row.code].text.c_str()), row.text)
        << row.locale << " " << std::hex << row.code;
  }
}

// Every language: its coverage, the fallbacks outside the catalogue, and
// ZEBGetFormattedError giving what ZEBGetErrorString gives for every value.
TEST(MessageLookup, EveryLanguageCoversItsCodesAndFallsBackOtherwise) {
  for (const Language &language : kLanguages) {
    // The locale is given through LANG alone, so the language must be taken from LANG when no
    // other variable is set.
    auto probed = Probe({std::string("LANG=") + language.locale}, {"--all"});
    std::size_t withMessage = 0;
    for (std::uint32_t code : kCatalogue) {
      const std::string text = U8(probed[code].text.c_str());
      EXPECT_FALSE(text.empty()) << language.locale << " " << std::hex << code;
      // A code counts as having a message when its text differs from its name, so a message
      // identical to the name would not be counted.
      withMessage += text != Name(code);
    }
    EXPECT_EQ(withMessage, language.withMessage) << language.locale;
    // Values outside the catalogue fall back to hex; the two expected in lowercase show that case.
    EXPECT_EQ(U8(probed[0x80004005].text.c_str()), "80004005") << language.locale;
    EXPECT_EQ(U8(probed[0xC2010025].text.c_str()), "c2010025") << language.locale;
    EXPECT_EQ(U8(probed[0x8201001B].text.c_str()), "8201001b") << language.locale;
    // --all adds seven values beyond the catalogue. The count holds only if none of them is
    // catalogued, because the map merges repeated codes.
    EXPECT_EQ(probed.size(), kCatalogue.size() + 7);
    for (const auto &[code, p] : probed)
      EXPECT_TRUE(p.formattedSame) << language.locale << " " << std::hex << code;
  }
}

// Only the exact language identifier selects a language.
TEST(MessageLookup, OtherLanguagesGetTheNameOfEveryCode) {
  // Locales close to catalogued ones (other regions or a modifier) and the C, POSIX and empty
  // environments; the empty list starts the probe with no locale variable at all.
  const std::initializer_list<std::string> others[] = {
      {"LANG=en_US.UTF-8"},
      {"LC_ALL=de_CH.UTF-8"},
      {"LC_ALL=es_ES.UTF-8@traditional"},
      {"LC_ALL=fr_CA.UTF-8"},
      {"LC_ALL=zh_HK.UTF-8"},
      {"LC_ALL=C"},
      {"LANG=POSIX"},
      {},
      {"LANG=de_BE.UTF-8"},
  };
  for (const auto &locale : others) {
    auto probed = Probe(locale, {"--all"});
    std::string where = locale.size() ? *locale.begin() : "(no locale)";
    ASSERT_EQ(probed.size(), kCatalogue.size() + 7) << where;
    for (std::uint32_t code : kCatalogue) {
      EXPECT_EQ(U8(probed[code].text.c_str()), Name(code)) << where;
      EXPECT_TRUE(probed[code].formattedSame) << where;
    }
    EXPECT_EQ(U8(probed[0xC2010025].text.c_str()), "c2010025") << where;
  }
}

// The system default language chooses the message (LC_MESSAGES); the thread's
// code page (LC_CTYPE) reads its bytes.
TEST(MessageLookup, TheThreadCodePageReadsTheStoredBytes) {
  // LC_MESSAGES selects the Chinese message, and LC_CTYPE selects the code page that its stored
  // bytes are read with.
  auto own = Probe({"LC_MESSAGES=zh_CN.UTF-8", "LC_CTYPE=zh_CN.UTF-8"}, Hex({0xC201004E}));
  EXPECT_EQ(own[0xC201004E].text, u"只读");
  // The same four bytes D6 BB B6 C1 read as code page 1252.
  auto latin = Probe({"LC_MESSAGES=zh_CN.UTF-8", "LC_CTYPE=de_DE.UTF-8"}, Hex({0xC201004E}));
  EXPECT_EQ(latin[0xC201004E].text, u"\u00D6\u00BB\u00B6\u00C1");
  // LC_ALL sets both.
  auto all = Probe({"LC_ALL=zh_CN.UTF-8", "LC_CTYPE=de_DE.UTF-8"}, Hex({0xC201004E}));
  // LC_ALL overrides the separate LC_CTYPE, so the Chinese code page reads the bytes again.
  EXPECT_EQ(all[0xC201004E].text, u"只读");
}

TEST(MessageLookup, AFailedConversionGivesTheName) {
  // Code page 1251 of a Russian thread is not one the conversion knows here.
  auto probed = Probe({"LC_MESSAGES=de_DE.UTF-8", "LC_CTYPE=ru_RU.UTF-8"}, {"--all"});
  // Even with German messages selected, the failed conversion sends every catalogued code back to
  // its name.
  for (std::uint32_t code : kCatalogue) {
    EXPECT_EQ(U8(probed[code].text.c_str()), Name(code));
    EXPECT_TRUE(probed[code].formattedSame);
  }
}

// Runs under a German and a Traditional Chinese locale, so the concurrent lookups are checked with
// both code pages.
TEST(MessageLookup, TwoThreadsEachGetTheirOwnText) {
  for (const char *locale : {"LC_ALL=de_DE.UTF-8", "LC_ALL=zh_TW.UTF-8"}) {
    zeb::platform::LocaleProcessResult run = zeb::platform::RunWithLocale(
        MESSAGES_PROBE, {"--threads", "C201001B", "C20100C0"}, {locale});
    EXPECT_EQ(run.status, 0) << locale;
    EXPECT_EQ(run.out, "ok\n") << locale;
  }
}

// The probe's exit status covers only the text, while "ok" also requires that the handed-on
// pointer differs from the main thread's own lookup, so both results are checked.
TEST(MessageLookup, AMessageOutlivesTheThreadThatLookedItUp) {
  zeb::platform::LocaleProcessResult run = zeb::platform::RunWithLocale(
      MESSAGES_PROBE, {"--handed-on", "C201001B"}, {"LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ok\n");
}

} // namespace
