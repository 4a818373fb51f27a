// Locale and version services: the system default language, the thread
// locale and its ANSI code page, and the Windows version.
//
// The machine's locale comes from the process's locale environment, read once
// - the first time any of these calls asks - and kept for the life of the
// process, as Windows keeps its system locale until the next restart:
//   system default language: LC_ALL, then LC_MESSAGES, then LANG;
//   user locale (every thread's starting locale, and GetACP): LC_ALL, then
//   LC_CTYPE, then LANG.
// The first of the variables that is set and not empty counts; unset, "C" and
// "POSIX" give English (United States), 0x0409. Changing the environment later
// changes nothing; SetThreadLocale changes the calling thread's locale.
#pragma once

#include "Types.h"

namespace zeb::platform {

using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;

// The language of the system default locale.
LANGID GetSystemDefaultLangID();
LCID GetSystemDefaultLCID();
// The user locale: the locale every thread starts with.
LCID GetUserDefaultLCID();

// The calling thread's locale: the user locale until SetThreadLocale changes it.
LCID GetThreadLocale();
// Fails (FALSE, ERROR_INVALID_PARAMETER) for a locale this layer does not know.
BOOL SetThreadLocale(LCID locale);

// Only LOCALE_IDEFAULTANSICODEPAGE is known: the locale's ANSI code page as
// decimal text ("0" for a locale without one). Returns the characters written,
// terminator included; with `count` 0 the size it needs. 0 on failure, with
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS or ERROR_INVALID_PARAMETER.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int count);

// The ANSI code page of the user locale (1252 when that locale has none).
UINT GetACP();

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

// Reports Windows NT 6.2 (build 9200), as Windows reports itself to programs
// that do not declare a later version. The size field must hold the size of
// the structure, else FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(OSVERSIONINFOW *info);

// Linux side of the layer, for the stand-ins and their tests.

// The language identifier of a locale name such as "de_DE.UTF-8", "de-DE",
// "es_ES@traditional" (0x040A) or "de" (its main territory, 0x0407). A known
// language with an unknown territory gives the language alone (0x0007, which
// no exact lookup matches); an unknown name, "C" or "POSIX" gives 0x0409.
LANGID LangIdFromLocaleName(const char *name);

// The ANSI code page of a known language identifier (0 for a language
// without one); false for an identifier this layer does not know.
bool AnsiCodePageOf(LANGID language, UINT *codePage);

// The ANSI code page of the calling thread's locale (GetACP when it has none):
// what CP_THREAD_ACP stands for.
UINT GetThreadAnsiCodePage();

} // namespace zeb::platform
