// Windows: the locale, version and code-page calls of the message lookup.
#pragma once

#include <windows.h>

namespace zeb::platform {

using ::GetACP;
using ::GetLastError;
using ::GetLocaleInfoA;
using ::GetSystemDefaultLangID;
using ::GetThreadLocale;
using ::GetVersionExW;
using ::lstrlenA;
using ::MultiByteToWideChar;
using ::OSVERSIONINFOW;
using ::SetLastError;
using ::SetThreadLocale;

} // namespace zeb::platform
