// 8-bit text to UTF-16 in the Windows code pages 936, 950, 1250, 1252, 1253,
// 1255 and 1256, giving exactly what Windows gives for every byte and byte
// pair (tables built from Windows' own results; see CodePageTables.h).
#pragma once

#include "Types.h"

namespace zeb::platform {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_THREAD_ACP = 3;
constexpr DWORD MB_PRECOMPOSED = 0x1;

// Converts `length` bytes of `text` (-1: up to and including its terminating
// zero) into `out`, which holds `capacity` units. Returns the units written,
// or with `capacity` 0 the units needed. Every byte sequence converts: bytes
// and pairs without a character give what Windows gives for them. Fails (0)
// only for a code page not known here or too little room
// (ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER), or for flags other
// than 0 or MB_PRECOMPOSED (ERROR_INVALID_FLAGS) and for missing or
// negative arguments (ERROR_INVALID_PARAMETER).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out,
                        int capacity);

// The number of bytes before the terminating zero (0 for a null pointer).
int lstrlenA(LPCSTR text);

} // namespace zeb::platform
