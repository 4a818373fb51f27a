// Error codes to symbolic names, with the hexadecimal text as the fallback.
#include "catalogue/ZEBErrorNames.h"
#include "messages/LookupBuffers.h"

#include <ZEBError/ZEBErrorCatalogue.h>

#include <iterator>

namespace zeb {

using namespace platform;

constexpr ErrorName kErrorNames[] = {
#define ZEB_ERROR(code, name) {code, ZTEXT(#name)},
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
};
const std::size_t kErrorNameCount = std::size(kErrorNames);

namespace {

// The product's codes lie close together, so a lookup is one index into a
// table from the first to the last catalogued code (null where unassigned).
constexpr ULONG kFirstCode = kErrorNames[0].code;
constexpr ULONG kLastCode = kErrorNames[std::size(kErrorNames) - 1].code;

struct NameIndex {
  const WCHAR *names[kLastCode - kFirstCode + 1] = {};
};

constexpr NameIndex MakeNameIndex() {
  NameIndex index;
  for (const ErrorName &entry : kErrorNames)
    index.names[entry.code - kFirstCode] = entry.name;
  return index;
}

constexpr bool CatalogueIsSortedAndInRange() {
  for (std::size_t i = 0; i < std::size(kErrorNames); ++i) {
    if (kErrorNames[i].code < kFirstCode || kErrorNames[i].code > kLastCode)
      return false;
    if (i > 0 && kErrorNames[i - 1].code >= kErrorNames[i].code)
      return false;
  }
  return true;
}
static_assert(CatalogueIsSortedAndInRange());
static_assert(std::size(kErrorNames) == 305);

constexpr NameIndex kNameIndex = MakeNameIndex();

} // namespace

const WCHAR *FindErrorName(ULONG code) {
  ULONG slot = code - kFirstCode; // wraps around for codes below the range
  return slot <= kLastCode - kFirstCode ? kNameIndex.names[slot] : nullptr;
}

namespace {

// Kept out of line so that the catalogued path stays a few instructions.
[[gnu::noinline]] WCHAR *FormatHex(ULONG value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  WCHAR digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<WCHAR>(kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  // The calling thread's buffer (messages/LookupBuffers.h): the text stays
  // readable after the thread ends, until the buffer's next user overwrites it.
  WCHAR *const text = messages::ThreadLookupBuffers().hexText;
  WCHAR *out = text;
  while (n > 0)
    *out++ = digits[--n];
  *out = 0;
  return text;
}

} // namespace
} // namespace zeb

extern "C" unsigned short *ZEBGetErrorCode(ZEB_ULONG code) {
  using namespace zeb;
  if (const platform::WCHAR *name = FindErrorName(code))
    return platform::ToExport(const_cast<platform::WCHAR *>(name));
  return platform::ToExport(FormatHex(code));
}
