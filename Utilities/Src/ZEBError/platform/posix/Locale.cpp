/*
 * Serves locale queries from one snapshot of the environment, taken by Process on first use. A
 * thread's own locale and code page, set by SetThreadLocale, take the place of the user locale for
 * that thread only. GetLocaleInfoA resolves the default-locale constants before looking up a code
 * page, and GetVersionExW fills in fixed numbers.
 */
#include "Locale.h"
#include "LastError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace zeb::platform {

namespace {

// Taken when the user locale is unknown to AnsiCodePageOf, and by GetACP when the user locale's
// page is 0.
constexpr UINT kFallbackAnsiCodePage = 1252;

struct ProcessLocale {
  LANGID systemLanguage;
  LCID userLocale;
  UINT userAnsiCodePage; // 0 when the user locale has none
};

// Returns the first of the three variables that is set and not empty; null here reaches
// LangIdFromLocaleName, which gives 0x0409 for it.
const char *FirstSet(const char *a, const char *b, const char *c) {
  for (const char *name : {a, b, c}) {
    const char *value = std::getenv(name);
    if (value && *value)
      return value;
  }
  return nullptr;
}

ProcessLocale ReadProcessLocale() {
  ProcessLocale locale{};
  locale.systemLanguage = LangIdFromLocaleName(FirstSet("LC_ALL", "LC_MESSAGES", "LANG"));
  LANGID user = LangIdFromLocaleName(FirstSet("LC_ALL", "LC_CTYPE", "LANG"));
  locale.userLocale = user;
  // A known locale whose page is 0 keeps that 0; only an unknown one gets the fallback.
  if (!AnsiCodePageOf(user, &locale.userAnsiCodePage))
    locale.userAnsiCodePage = kFallbackAnsiCodePage;
  return locale;
}

// Read once, on first use, and kept: the machine's locale does not change
// while a process runs.
const ProcessLocale &Process() {
  static const ProcessLocale locale = ReadProcessLocale();
  return locale;
}

// The thread's own locale once SetThreadLocale has been called (0: not yet).
thread_local LCID t_Locale = 0;
thread_local UINT t_AnsiCodePage = 0;

// The ANSI code page of a locale, after resolving the two default locales.
bool AnsiCodePageOfLocale(LCID locale, UINT *codePage) {
  // Locale 0 counts as the user default. For example, LOCALE_SYSTEM_DEFAULT (0x0800) with
  // LC_MESSAGES=de_DE becomes 0x0407.
  if (locale == LOCALE_SYSTEM_DEFAULT)
    locale = GetSystemDefaultLCID();
  else if (locale == LOCALE_USER_DEFAULT || locale == 0)
    locale = GetUserDefaultLCID();
  // Identifiers with a sort order (above 0xFFFF) are not known here.
  return locale <= 0xFFFF && AnsiCodePageOf(static_cast<LANGID>(locale), codePage);
}

} // namespace

LANGID GetSystemDefaultLangID() { return Process().systemLanguage; }
LCID GetSystemDefaultLCID() { return Process().systemLanguage; }
LCID GetUserDefaultLCID() { return Process().userLocale; }

LCID GetThreadLocale() { return t_Locale ? t_Locale : Process().userLocale; }

BOOL SetThreadLocale(LCID locale) {
  UINT codePage;
  // Refusing what AnsiCodePageOf does not know keeps t_AnsiCodePage always matched to t_Locale.
  if (locale > 0xFFFF || locale == 0 || !AnsiCodePageOf(static_cast<LANGID>(locale), &codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  t_Locale = locale;
  t_AnsiCodePage = codePage;
  return 1;
}

UINT GetThreadAnsiCodePage() {
  UINT codePage = t_Locale ? t_AnsiCodePage : Process().userAnsiCodePage;
  // A thread or user locale with page 0 falls back to GetACP, which in turn falls back to 1252.
  return codePage ? codePage : GetACP();
}

UINT GetACP() {
  UINT codePage = Process().userAnsiCodePage;
  return codePage ? codePage : kFallbackAnsiCodePage;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int count) {
  if (count < 0 || (count > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The two modifier flags are stripped first, so they are accepted but change nothing.
  type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  if (type != LOCALE_IDEFAULTANSICODEPAGE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  UINT codePage;
  if (!AnsiCodePageOfLocale(locale, &codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char text[16];
  // needed counts the terminator: page 1252 gives "1252" and 5, and with count 0 that 5 is
  // returned without writing.
  int needed = std::snprintf(text, sizeof text, "%u", codePage) + 1;
  if (count == 0)
    return needed;
  if (count < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, text, static_cast<std::size_t>(needed));
  return needed;
}

BOOL GetVersionExW(OSVERSIONINFOW *info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 9200;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return 1;
}

} // namespace zeb::platform
