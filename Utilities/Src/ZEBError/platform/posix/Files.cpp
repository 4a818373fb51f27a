#include "../Platform.h"
#include "../Utf8.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace zeb::platform {

namespace {

// UTF-8 file-system names to UTF-16; a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string &text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto t = static_cast<unsigned char>(text[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    ok = ok && c >= least[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!ok) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return out;
}

std::size_t Length(LPCWSTR text) {
  std::size_t n = 0;
  while (text[n])
    ++n;
  return n;
}

// Copies `text` with its terminator when it fits; the Windows return values.
DWORD CopyOut(const std::u16string &text, LPWSTR buffer, DWORD capacity) {
  if (text.size() + 1 > capacity)
    return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(text.size());
}

} // namespace

DWORD GetTempPathW(DWORD capacity, LPWSTR buffer) {
  const char *dir = std::getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  if (path.back() != '/')
    path += '/';
  return CopyOut(Utf8ToUtf16(path), buffer, capacity);
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD capacity) {
  if (!shortPath)
    return 0;
  std::string in = Utf16ToUtf8(shortPath);
  char resolved[PATH_MAX];
  if (in.empty() || !realpath(in.c_str(), resolved))
    return 0;
  std::string out = resolved;
  if (in.back() == '/' && out.back() != '/')
    out += '/';
  return CopyOut(Utf8ToUtf16(out), longPath, capacity);
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more)
    return 0;
  while (*more == u'/')
    ++more;
  std::size_t head = Length(path);
  std::size_t tail = Length(more);
  bool separator = head > 0 && path[head - 1] != u'/' && tail > 0;
  if (head + separator + tail + 1 > MAX_PATH)
    return 0;
  if (separator)
    path[head++] = u'/';
  std::memcpy(path + head, more, (tail + 1) * sizeof(WCHAR));
  return 1;
}

BOOL PathFileExistsW(LPCWSTR path) {
  struct stat info {};
  return path && *path && stat(Utf16ToUtf8(path).c_str(), &info) == 0;
}

std::FILE *_wfopen(LPCWSTR path, LPCWSTR mode) {
  if (!path || !mode)
    return nullptr;
  // The 't' of a text mode has no meaning to glibc; the rest of the mode is
  // passed on as it is.
  std::string narrow;
  for (LPCWSTR m = mode; *m; ++m)
    if (*m != u't')
      narrow += static_cast<char>(*m);
  return std::fopen(Utf16ToUtf8(path).c_str(), narrow.c_str());
}

} // namespace zeb::platform
