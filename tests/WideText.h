// Test helpers for 16-bit text.
#pragma once

#include <string>

#include "platform/Utf8.h"

// The UTF-8 form of a zero-terminated UTF-16 text.
inline std::string U8(const unsigned short *text) { return zeb::platform::Utf16ToUtf8(text); }
inline std::string U8(const char16_t *text) { return zeb::platform::Utf16ToUtf8(text); }
#if defined(_WIN32)
inline std::string U8(const wchar_t *text) { return zeb::platform::Utf16ToUtf8(text); }
#endif
