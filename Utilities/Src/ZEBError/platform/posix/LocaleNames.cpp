// Locale names to Windows language identifiers, and each language's ANSI code
// page (0 for languages that Windows writes only in Unicode).
#include "Locale.h"

#include <cstring>
#include <iterator>

namespace zeb::platform {

namespace {

struct KnownLocale {
  char language[4];  // ISO 639 code, lower case
  char territory[3]; // ISO 3166 code, upper case
  const char *modifier;
  LANGID langId;
  UINT ansiCodePage;
};

// The first row of a language is the locale that the bare language name means.
constexpr KnownLocale kKnownLocales[] = {
    {"af", "ZA", nullptr, 0x0436, 1252}, {"ar", "SA", nullptr, 0x0401, 1256},
    {"ar", "IQ", nullptr, 0x0801, 1256}, {"ar", "EG", nullptr, 0x0C01, 1256},
    {"ar", "LY", nullptr, 0x1001, 1256}, {"ar", "DZ", nullptr, 0x1401, 1256},
    {"ar", "MA", nullptr, 0x1801, 1256}, {"ar", "TN", nullptr, 0x1C01, 1256},
    {"ar", "OM", nullptr, 0x2001, 1256}, {"ar", "YE", nullptr, 0x2401, 1256},
    {"ar", "SY", nullptr, 0x2801, 1256}, {"ar", "JO", nullptr, 0x2C01, 1256},
    {"ar", "LB", nullptr, 0x3001, 1256}, {"ar", "KW", nullptr, 0x3401, 1256},
    {"ar", "AE", nullptr, 0x3801, 1256}, {"ar", "BH", nullptr, 0x3C01, 1256},
    {"ar", "QA", nullptr, 0x4001, 1256}, {"be", "BY", nullptr, 0x0423, 1251},
    {"bg", "BG", nullptr, 0x0402, 1251}, {"bs", "BA", nullptr, 0x141A, 1250},
    {"ca", "ES", nullptr, 0x0403, 1252}, {"cs", "CZ", nullptr, 0x0405, 1250},
    {"da", "DK", nullptr, 0x0406, 1252}, {"de", "DE", nullptr, 0x0407, 1252},
    {"de", "CH", nullptr, 0x0807, 1252}, {"de", "AT", nullptr, 0x0C07, 1252},
    {"de", "LU", nullptr, 0x1007, 1252}, {"de", "LI", nullptr, 0x1407, 1252},
    {"el", "GR", nullptr, 0x0408, 1253}, {"en", "US", nullptr, 0x0409, 1252},
    {"en", "GB", nullptr, 0x0809, 1252}, {"en", "AU", nullptr, 0x0C09, 1252},
    {"en", "CA", nullptr, 0x1009, 1252}, {"en", "NZ", nullptr, 0x1409, 1252},
    {"en", "IE", nullptr, 0x1809, 1252}, {"en", "ZA", nullptr, 0x1C09, 1252},
    {"en", "JM", nullptr, 0x2009, 1252}, {"en", "BZ", nullptr, 0x2809, 1252},
    {"en", "TT", nullptr, 0x2C09, 1252}, {"en", "ZW", nullptr, 0x3009, 1252},
    {"en", "PH", nullptr, 0x3409, 1252}, {"en", "IN", nullptr, 0x4009, 1252},
    {"en", "MY", nullptr, 0x4409, 1252}, {"en", "SG", nullptr, 0x4809, 1252},
    {"es", "ES", nullptr, 0x0C0A, 1252}, {"es", "ES", "traditional", 0x040A, 1252},
    {"es", "MX", nullptr, 0x080A, 1252}, {"es", "GT", nullptr, 0x100A, 1252},
    {"es", "CR", nullptr, 0x140A, 1252}, {"es", "PA", nullptr, 0x180A, 1252},
    {"es", "DO", nullptr, 0x1C0A, 1252}, {"es", "VE", nullptr, 0x200A, 1252},
    {"es", "CO", nullptr, 0x240A, 1252}, {"es", "PE", nullptr, 0x280A, 1252},
    {"es", "AR", nullptr, 0x2C0A, 1252}, {"es", "EC", nullptr, 0x300A, 1252},
    {"es", "CL", nullptr, 0x340A, 1252}, {"es", "UY", nullptr, 0x380A, 1252},
    {"es", "PY", nullptr, 0x3C0A, 1252}, {"es", "BO", nullptr, 0x400A, 1252},
    {"es", "SV", nullptr, 0x440A, 1252}, {"es", "HN", nullptr, 0x480A, 1252},
    {"es", "NI", nullptr, 0x4C0A, 1252}, {"es", "PR", nullptr, 0x500A, 1252},
    {"es", "US", nullptr, 0x540A, 1252}, {"et", "EE", nullptr, 0x0425, 1257},
    {"eu", "ES", nullptr, 0x042D, 1252}, {"fa", "IR", nullptr, 0x0429, 1256},
    {"fi", "FI", nullptr, 0x040B, 1252}, {"fr", "FR", nullptr, 0x040C, 1252},
    {"fr", "BE", nullptr, 0x080C, 1252}, {"fr", "CA", nullptr, 0x0C0C, 1252},
    {"fr", "CH", nullptr, 0x100C, 1252}, {"fr", "LU", nullptr, 0x140C, 1252},
    {"fr", "MC", nullptr, 0x180C, 1252}, {"gl", "ES", nullptr, 0x0456, 1252},
    {"he", "IL", nullptr, 0x040D, 1255}, {"hi", "IN", nullptr, 0x0439, 0},
    {"hr", "HR", nullptr, 0x041A, 1250}, {"hu", "HU", nullptr, 0x040E, 1250},
    {"hy", "AM", nullptr, 0x042B, 0},    {"id", "ID", nullptr, 0x0421, 1252},
    {"is", "IS", nullptr, 0x040F, 1252}, {"it", "IT", nullptr, 0x0410, 1252},
    {"it", "CH", nullptr, 0x0810, 1252}, {"ja", "JP", nullptr, 0x0411, 932},
    {"ka", "GE", nullptr, 0x0437, 0},    {"kk", "KZ", nullptr, 0x043F, 1251},
    {"ko", "KR", nullptr, 0x0412, 949},  {"lt", "LT", nullptr, 0x0427, 1257},
    {"lv", "LV", nullptr, 0x0426, 1257}, {"mk", "MK", nullptr, 0x042F, 1251},
    {"ms", "MY", nullptr, 0x043E, 1252}, {"nb", "NO", nullptr, 0x0414, 1252},
    {"nl", "NL", nullptr, 0x0413, 1252}, {"nl", "BE", nullptr, 0x0813, 1252},
    {"nn", "NO", nullptr, 0x0814, 1252}, {"no", "NO", nullptr, 0x0414, 1252},
    {"pl", "PL", nullptr, 0x0415, 1250}, {"pt", "BR", nullptr, 0x0416, 1252},
    {"pt", "PT", nullptr, 0x0816, 1252}, {"ro", "RO", nullptr, 0x0418, 1250},
    {"ru", "RU", nullptr, 0x0419, 1251}, {"sk", "SK", nullptr, 0x041B, 1250},
    {"sl", "SI", nullptr, 0x0424, 1250}, {"sq", "AL", nullptr, 0x041C, 1250},
    {"sr", "RS", nullptr, 0x281A, 1251}, {"sr", "RS", "latin", 0x241A, 1250},
    {"sv", "SE", nullptr, 0x041D, 1252}, {"sv", "FI", nullptr, 0x081D, 1252},
    {"sw", "KE", nullptr, 0x0441, 1252}, {"th", "TH", nullptr, 0x041E, 874},
    {"tr", "TR", nullptr, 0x041F, 1254}, {"uk", "UA", nullptr, 0x0422, 1251},
    {"ur", "PK", nullptr, 0x0420, 1256}, {"vi", "VN", nullptr, 0x042A, 1258},
    {"zh", "CN", nullptr, 0x0804, 936},  {"zh", "TW", nullptr, 0x0404, 950},
    {"zh", "HK", nullptr, 0x0C04, 950},  {"zh", "SG", nullptr, 0x1004, 936},
    {"zh", "MO", nullptr, 0x1404, 950},
};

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
  for (const KnownLocale &known : kKnownLocales) {
    if (std::strcmp(known.language, language) != 0)
      continue;
    if (!first)
      first = &known;
    if (!territory[0] || std::strcmp(known.territory, territory) != 0)
      continue;
    if (SameModifier(known.modifier, modifier, modifierLength))
      return known.langId;
    if (!known.modifier && !plain)
      plain = &known; // an unknown modifier ("@euro") leaves the territory's locale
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
  for (const KnownLocale &known : kKnownLocales) {
    if (known.langId == language || (known.langId & 0x3FF) == language) {
      *codePage = known.ansiCodePage;
      return true;
    }
  }
  return false;
}

} // namespace zeb::platform
