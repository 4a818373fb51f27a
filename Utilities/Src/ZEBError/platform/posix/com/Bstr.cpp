// BSTRs: a 32-bit byte length, then the text, then zero bytes enough for a
// whole zero unit after the text, whether its byte length is odd or even.
#include "ComInternal.h"
#include "OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace zeb::platform {

namespace {

using Prefix = std::uint32_t;

Prefix *PrefixOf(BSTR text) { return reinterpret_cast<Prefix *>(text) - 1; }

// Room for the prefix, the bytes rounded up to whole units, and the terminator.
BSTR Allocate(UINT byteLength) {
  constexpr std::size_t kOverhead = sizeof(Prefix) + 2 * sizeof(OLECHAR);
  if (byteLength > std::numeric_limits<Prefix>::max() - kOverhead)
    return nullptr;
  if (!com::MayAllocateString())
    return nullptr;
  void *block = std::malloc(kOverhead + byteLength);
  if (!block)
    return nullptr;
  auto *prefix = static_cast<Prefix *>(block);
  *prefix = byteLength;
  auto *text = reinterpret_cast<BSTR>(prefix + 1);
  std::memset(reinterpret_cast<char *>(text) + byteLength, 0, 2 * sizeof(OLECHAR));
  com::g_LiveStrings.fetch_add(1, std::memory_order_relaxed);
  return text;
}

} // namespace

BSTR SysAllocString(const OLECHAR *text) {
  if (!text)
    return nullptr;
  std::size_t length = 0;
  while (text[length])
    ++length;
  if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR))
    return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR *text, UINT length) {
  if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR))
    return nullptr;
  return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), length * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) {
  BSTR result = Allocate(length);
  if (result) {
    if (bytes)
      std::memcpy(result, bytes, length);
    else
      std::memset(result, 0, length);
  }
  return result;
}

void SysFreeString(BSTR text) {
  if (!text)
    return;
  com::g_LiveStrings.fetch_sub(1, std::memory_order_relaxed);
  std::free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text) { return text ? *PrefixOf(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

} // namespace zeb::platform
