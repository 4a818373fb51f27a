// Windows: the temporary folder, path utilities, and the runtime library's
// file and clock-text functions used by the timer log (its formatting is in
// WideFormat.h).
#pragma once

#include <windows.h>

#include <shlwapi.h>
#include <stdio.h>
#include <time.h>

namespace zeb::platform {

using ::GetLongPathNameW;
using ::GetTempPathW;
using ::PathAppendW;
using ::PathFileExistsW;

using ::_strdate;
using ::_strtime;
using ::_wfopen;

} // namespace zeb::platform
