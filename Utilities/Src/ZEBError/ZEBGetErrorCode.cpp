// Error codes to symbolic names, with the hexadecimal text as the fallback.
#include "ZEBErrorNames.h"

#include <ZEBError/ZEBErrorCatalogue.h>

#include <algorithm>

namespace zeb {

using namespace platform;

const ErrorName kErrorNames[] = {
#define ZEB_ERROR(code, name) {code, ZTEXT(#name)},
#include "ZEBErrorNames.inc"
#undef ZEB_ERROR
};
const std::size_t kErrorNameCount = sizeof(kErrorNames) / sizeof(kErrorNames[0]);

const ErrorName *FindErrorName(ULONG code) {
  const ErrorName *end = kErrorNames + kErrorNameCount;
  const ErrorName *it = std::lower_bound(kErrorNames, end, code,
                                         [](const ErrorName &e, ULONG c) { return e.code < c; });
  return it != end && it->code == code ? it : nullptr;
}

namespace {

// The hexadecimal text lives in a buffer per thread, so that threads never
// write over each other's text; one thread sees one buffer, reused by its
// next uncatalogued lookup.
thread_local WCHAR t_hexText[64];

WCHAR *FormatHex(ULONG value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  WCHAR digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<WCHAR>(kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  WCHAR *out = t_hexText;
  while (n > 0)
    *out++ = digits[--n];
  *out = 0;
  return t_hexText;
}

} // namespace
} // namespace zeb

extern "C" unsigned short *ZEBGetErrorCode(ZEB_ULONG code) {
  using namespace zeb;
  if (const ErrorName *entry = FindErrorName(code))
    return platform::ToExport(const_cast<platform::WCHAR *>(entry->name));
  return platform::ToExport(FormatHex(code));
}
