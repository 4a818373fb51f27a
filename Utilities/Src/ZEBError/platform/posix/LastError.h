// The calling thread's last-error value, as the Windows calls report it.
#pragma once

#include "Types.h"

namespace zeb::platform {

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;

DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace zeb::platform
