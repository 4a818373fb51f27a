// Locale names to Windows language identifiers, and each language's ANSI code
// page (0 for languages that Windows writes only in Unicode).
#include "Locale.h"

#include <cstring>
#include <initializer_list>

namespace zeb::platform {

namespace {

// One locale of a language: its territory (ISO 3166, upper case), its Windows
// language identifier and, for a second locale of the same territory, the
// modifier that names it.
struct KnownLocale {
  char territory[3];
  LANGID langId;
  const char *modifier = nullptr;
};

// A language (ISO 639 code, lower case) with the ANSI code page of its
// locales, 0 for languages that Windows writes only in Unicode. A language
// whose locales differ in code page has one entry per code page. The first
// locale of a language is the one that the bare language name means.
struct KnownLanguage {
  char language[4];
  UINT ansiCodePage;
  std::initializer_list<KnownLocale> locales;
};

// clang-format off
constexpr KnownLanguage kKnownLanguages[] = {
    {"af", 1252, {{"ZA", 0x0436}}},
    {"ar", 1256, {{"SA", 0x0401}, {"IQ", 0x0801}, {"EG", 0x0C01}, {"LY", 0x1001}, {"DZ", 0x1401},
                  {"MA", 0x1801}, {"TN", 0x1C01}, {"OM", 0x2001}, {"YE", 0x2401}, {"SY", 0x2801},
                  {"JO", 0x2C01}, {"LB", 0x3001}, {"KW", 0x3401}, {"AE", 0x3801}, {"BH", 0x3C01},
                  {"QA", 0x4001}}},
    {"be", 1251, {{"BY", 0x0423}}},
    {"bg", 1251, {{"BG", 0x0402}}},
    {"bs", 1250, {{"BA", 0x141A}}},
    {"ca", 1252, {{"ES", 0x0403}}},
    {"cs", 1250, {{"CZ", 0x0405}}},
    {"da", 1252, {{"DK", 0x0406}}},
    {"de", 1252, {{"DE", 0x0407}, {"CH", 0x0807}, {"AT", 0x0C07}, {"LU", 0x1007}, {"LI", 0x1407}}},
    {"el", 1253, {{"GR", 0x0408}}},
    {"en", 1252, {{"US", 0x0409}, {"GB", 0x0809}, {"AU", 0x0C09}, {"CA", 0x1009}, {"NZ", 0x1409},
                  {"IE", 0x1809}, {"ZA", 0x1C09}, {"JM", 0x2009}, {"BZ", 0x2809}, {"TT", 0x2C09},
                  {"ZW", 0x3009}, {"PH", 0x3409}, {"IN", 0x4009}, {"MY", 0x4409}, {"SG", 0x4809}}},
    {"es", 1252, {{"ES", 0x0C0A}, {"ES", 0x040A, "traditional"}, {"MX", 0x080A}, {"GT", 0x100A},
                  {"CR", 0x140A}, {"PA", 0x180A}, {"DO", 0x1C0A}, {"VE", 0x200A}, {"CO", 0x240A},
                  {"PE", 0x280A}, {"AR", 0x2C0A}, {"EC", 0x300A}, {"CL", 0x340A}, {"UY", 0x380A},
                  {"PY", 0x3C0A}, {"BO", 0x400A}, {"SV", 0x440A}, {"HN", 0x480A}, {"NI", 0x4C0A},
                  {"PR", 0x500A}, {"US", 0x540A}}},
    {"et", 1257, {{"EE", 0x0425}}},
    {"eu", 1252, {{"ES", 0x042D}}},
    {"fa", 1256, {{"IR", 0x0429}}},
    {"fi", 1252, {{"FI", 0x040B}}},
    {"fr", 1252, {{"FR", 0x040C}, {"BE", 0x080C}, {"CA", 0x0C0C}, {"CH", 0x100C}, {"LU", 0x140C},
                  {"MC", 0x180C}}},
    {"gl", 1252, {{"ES", 0x0456}}},
    {"he", 1255, {{"IL", 0x040D}}},
    {"hi", 0, {{"IN", 0x0439}}},
    {"hr", 1250, {{"HR", 0x041A}}},
    {"hu", 1250, {{"HU", 0x040E}}},
    {"hy", 0, {{"AM", 0x042B}}},
    {"id", 1252, {{"ID", 0x0421}}},
    {"is", 1252, {{"IS", 0x040F}}},
    {"it", 1252, {{"IT", 0x0410}, {"CH", 0x0810}}},
    {"ja", 932, {{"JP", 0x0411}}},
    {"ka", 0, {{"GE", 0x0437}}},
    {"kk", 1251, {{"KZ", 0x043F}}},
    {"ko", 949, {{"KR", 0x0412}}},
    {"lt", 1257, {{"LT", 0x0427}}},
    {"lv", 1257, {{"LV", 0x0426}}},
    {"mk", 1251, {{"MK", 0x042F}}},
    {"ms", 1252, {{"MY", 0x043E}}},
    {"nb", 1252, {{"NO", 0x0414}}},
    {"nl", 1252, {{"NL", 0x0413}, {"BE", 0x0813}}},
    {"nn", 1252, {{"NO", 0x0814}}},
    {"no", 1252, {{"NO", 0x0414}}},
    {"pl", 1250, {{"PL", 0x0415}}},
    {"pt", 1252, {{"BR", 0x0416}, {"PT", 0x0816}}},
    {"ro", 1250, {{"RO", 0x0418}}},
    {"ru", 1251, {{"RU", 0x0419}}},
    {"sk", 1250, {{"SK", 0x041B}}},
    {"sl", 1250, {{"SI", 0x0424}}},
    {"sq", 1250, {{"AL", 0x041C}}},
    {"sr", 1251, {{"RS", 0x281A}}},
    {"sr", 1250, {{"RS", 0x241A, "latin"}}},
    {"sv", 1252, {{"SE", 0x041D}, {"FI", 0x081D}}},
    {"sw", 1252, {{"KE", 0x0441}}},
    {"th", 874, {{"TH", 0x041E}}},
    {"tr", 1254, {{"TR", 0x041F}}},
    {"uk", 1251, {{"UA", 0x0422}}},
    {"ur", 1256, {{"PK", 0x0420}}},
    {"vi", 1258, {{"VN", 0x042A}}},
    {"zh", 936, {{"CN", 0x0804}, {"SG", 0x1004}}},
    {"zh", 950, {{"TW", 0x0404}, {"HK", 0x0C04}, {"MO", 0x1404}}},
};
// clang-format on

constexpr LANGID kEnglishUnitedStates = 0x0409;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Case-insensitive comparison of the modifier (up to `length` characters).
bool SameModifier(const char *known, const char *given, std::size_t length) {
  if (!known)
    return length == 0;
  std::size_t i = 0;
  for (; i < length && known[i]; ++i)
    if (Lower(given[i]) != known[i])
      return false;
  return i == length && known[i] == 0;
}

} // namespace

LANGID LangIdFromLocaleName(const char *name) {
  if (!name)
    return kEnglishUnitedStates;
  // language[_TERRITORY][.codeset][@modifier]; "-" also separates.
  char language[4] = {};
  std::size_t n = 0;
  while (n < 3 && IsLetter(name[n])) {
    language[n] = Lower(name[n]);
    ++n;
  }
  if (n < 2 || IsLetter(name[n]))
    return kEnglishUnitedStates; // "C", "POSIX" and other names without a language
  const char *p = name + n;
  char territory[3] = {};
  if ((*p == '_' || *p == '-') && IsLetter(p[1]) && IsLetter(p[2]) && !IsLetter(p[3])) {
    territory[0] = Upper(p[1]);
    territory[1] = Upper(p[2]);
    p += 3;
  }
  while (*p && *p != '@')
    ++p; // the codeset says nothing about the language
  const char *modifier = *p == '@' ? p + 1 : p;
  std::size_t modifierLength = std::strlen(modifier);

  const KnownLocale *first = nullptr;
  const KnownLocale *plain = nullptr;
  for (const KnownLanguage &known : kKnownLanguages) {
    if (std::strcmp(known.language, language) != 0)
      continue;
    for (const KnownLocale &locale : known.locales) {
      if (!first)
        first = &locale;
      if (!territory[0] || std::strcmp(locale.territory, territory) != 0)
        continue;
      if (SameModifier(locale.modifier, modifier, modifierLength))
        return locale.langId;
      if (!locale.modifier && !plain)
        plain = &locale; // an unknown modifier ("@euro") leaves the territory's locale
    }
  }
  if (plain)
    return plain->langId;
  if (!first)
    return kEnglishUnitedStates;
  if (!territory[0])
    return first->langId;
  return static_cast<LANGID>(first->langId & 0x3FF); // the language alone
}

bool AnsiCodePageOf(LANGID language, UINT *codePage) {
  for (const KnownLanguage &known : kKnownLanguages) {
    for (const KnownLocale &locale : known.locales) {
      if (locale.langId == language || (locale.langId & 0x3FF) == language) {
        *codePage = known.ansiCodePage;
        return true;
      }
    }
  }
  return false;
}

} // namespace zeb::platform
