// Files and paths: the temporary folder, long path names, path joining and
// existence, and opening a file by its 16-bit path.
#pragma once

#include "Types.h"

#include <cstdio>

namespace zeb::platform {

// Capacity of a path buffer in characters, terminator included.
constexpr DWORD MAX_PATH = 260;

// The user's temporary folder: $TMPDIR if set and not empty, else /tmp, with a
// trailing '/'. Returns the characters written (terminator excluded); when the
// buffer is too small it is left untouched and the size needed (terminator
// included) is returned.
DWORD GetTempPathW(DWORD capacity, LPWSTR buffer);

// The canonical form of an existing path (symbolic links and "." / ".."
// resolved); `shortPath` and `longPath` may be the same buffer. A trailing
// '/' is kept. Returns the characters written, the size needed (terminator
// included) when the buffer is too small, or 0 when the path does not exist.
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD capacity);

// Appends `more` to `path` (a buffer of MAX_PATH characters) with exactly one
// '/' between them; an empty `path` takes `more` as it is. FALSE, and `path`
// unchanged, when the result would not fit.
BOOL PathAppendW(LPWSTR path, LPCWSTR more);

// TRUE when a file or folder exists at `path`.
BOOL PathFileExistsW(LPCWSTR path);

// Opens a file by its 16-bit path with a C stream mode ("at" appends as text;
// text and binary mode are the same on Linux). Null on failure.
std::FILE *_wfopen(LPCWSTR path, LPCWSTR mode);

} // namespace zeb::platform
