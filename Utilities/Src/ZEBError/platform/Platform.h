// The operating-system layer: the Windows calls and types that the library
// needs, with their Windows meaning, in namespace zeb::platform. On Windows
// they are the real calls; on Linux our own stand-ins.
#pragma once

#if defined(_WIN32)
#include "win32/Win32Platform.h"
#else
#include "posix/PosixPlatform.h"
#endif

namespace zeb::platform {

// The export boundary passes wide text as unsigned short*; inside, WCHAR.
inline unsigned short *ToExport(WCHAR *text) { return reinterpret_cast<unsigned short *>(text); }
inline const WCHAR *FromExport(const unsigned short *text) {
  return reinterpret_cast<const WCHAR *>(text);
}

} // namespace zeb::platform
