// UTF-16 to UTF-8, header-only so that the tools can share it. Unpaired
// surrogates become U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace zeb::platform {

// The code point that starts at `p`, with `p` moved past it: a surrogate
// pair is one code point, an unpaired surrogate U+FFFD.
template <typename Unit> char32_t NextCodePoint(const Unit *&p) {
  char32_t c = static_cast<char16_t>(*p++);
  if (c < 0xD800 || c > 0xDFFF)
    return c;
  if (c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*p++) - 0xDC00);
  return 0xFFFD;
}

inline std::size_t Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of `c` (at most 4) and returns the end.
inline char *PutUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Measured first, then written in place: one allocation, no regrowth.
template <typename Unit> std::string Utf16ToUtf8(const Unit *text) {
  std::string out;
  if (!text)
    return out;
  std::size_t size = 0;
  for (const Unit *p = text; *p;)
    size += Utf8Length(NextCodePoint(p));
  out.resize(size);
  char *o = out.data();
  for (const Unit *p = text; *p;)
    o = PutUtf8(NextCodePoint(p), o);
  return out;
}

} // namespace zeb::platform
