// Windows: the timer log under the user's temporary folder, and the runtime
// library's clock-text functions used by the timers (their formatting is in
// WideFormat.h).
#pragma once

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <stdio.h>
#include <time.h>

namespace zeb::platform {

// Opens the log file `name` to append as text in the folder reached from the
// user's temporary folder (long form) through `folders`, which must exist
// already; the path is limited to MAX_PATH characters. The file is not
// inherited by processes that the process starts. Null when any of this fails.
std::FILE *OpenLogFile(std::initializer_list<const char *> folders, const char *name);

using ::_strdate;
using ::_strtime;

} // namespace zeb::platform
