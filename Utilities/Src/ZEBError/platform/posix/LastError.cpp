/*
 * Keeps one last-error value per thread, starting at ERROR_SUCCESS.
 */
#include "LastError.h"

namespace zeb::platform {

namespace {
thread_local DWORD t_LastError = ERROR_SUCCESS;
} // namespace

DWORD GetLastError() { return t_LastError; }
void SetLastError(DWORD error) { t_LastError = error; }

} // namespace zeb::platform
