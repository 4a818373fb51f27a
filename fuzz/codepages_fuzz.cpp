// The MultiByteToWideChar stand-in over any bytes, in every code page it
// knows (directly, as CP_ACP and as CP_THREAD_ACP under any thread locale)
// and some it does not. Every call gets a heap buffer of exactly the room it
// is told, so a unit written past it is found at once. Checked besides:
//   - the count asked with no buffer is what the conversion then writes;
//   - no code page gives more units than bytes (the message lookup's buffer
//     relies on it);
//   - one unit less room fails with ERROR_INSUFFICIENT_BUFFER;
//   - a zero-terminated text converts alike with length -1 and with its
//     length, and MB_PRECOMPOSED changes nothing.
#include "platform/Platform.h"

#include "FuzzCheck.h"
#include "FuzzLocale.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace zeb::platform;

namespace {

constexpr UINT kCodePages[] = {936,    950,           1250, 1252,  1253, 1255,      1256,
                               CP_ACP, CP_THREAD_ACP, 1251, 65001, 932,  0xFFFFFFFF};

bool Known(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
    return true; // resolved below
  for (UINT known : {936u, 950u, 1250u, 1252u, 1253u, 1255u, 1256u})
    if (codePage == known)
      return true;
  return false;
}

// The conversion into a buffer of exactly `capacity` units (0: the count alone).
std::vector<WCHAR> Convert(UINT codePage, DWORD flags, const char *text, int length, int capacity,
                           int *result) {
  std::unique_ptr<WCHAR[]> out(capacity ? new WCHAR[static_cast<std::size_t>(capacity)] : nullptr);
  *result = MultiByteToWideChar(codePage, flags, text, length, out.get(), capacity);
  if (*result <= 0)
    return {};
  return std::vector<WCHAR>(out.get(), out.get() + *result);
}

void CheckOne(UINT codePage, const char *text, int length, int bytes) {
  int needed = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  UINT resolved = codePage == CP_ACP          ? GetACP()
                  : codePage == CP_THREAD_ACP ? GetThreadAnsiCodePage()
                                              : codePage;
  if (!Known(resolved)) {
    FUZZ_CHECK(needed == 0 && GetLastError() == ERROR_INVALID_PARAMETER);
    return;
  }
  FUZZ_CHECK(needed >= 1 && needed <= bytes);

  int written;
  std::vector<WCHAR> units = Convert(codePage, 0, text, length, needed, &written);
  FUZZ_CHECK(written == needed);
  // The alias and the code page it stands for agree.
  if (resolved != codePage) {
    int direct;
    FUZZ_CHECK(Convert(resolved, 0, text, length, needed, &direct) == units);
  }
  int precomposed;
  FUZZ_CHECK(Convert(codePage, MB_PRECOMPOSED, text, length, needed, &precomposed) == units);

  if (needed > 1) {
    SetLastError(ERROR_SUCCESS);
    int shortResult;
    Convert(codePage, 0, text, length, needed - 1, &shortResult);
    FUZZ_CHECK(shortResult == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz_locale::PickLocale(input);
  UINT codePage = input.PickValueInArray(kCodePages);
  std::vector<char> bytes = input.ConsumeRemainingBytes<char>();

  // With an explicit length, zero bytes included; a zero length is refused.
  if (bytes.empty()) {
    FUZZ_CHECK(MultiByteToWideChar(codePage, 0, "", 0, nullptr, 0) == 0);
  } else {
    // A buffer of exactly the bytes, so that a read past them is found too.
    std::unique_ptr<char[]> exact(new char[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    int length = static_cast<int>(bytes.size());
    CheckOne(codePage, exact.get(), length, length);
  }

  // Zero-terminated, up to the first zero byte.
  bytes.push_back('\0');
  int terminated = static_cast<int>(std::strlen(bytes.data())) + 1;
  std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(terminated)]);
  std::memcpy(text.get(), bytes.data(), static_cast<std::size_t>(terminated));
  CheckOne(codePage, text.get(), -1, terminated);
  int a, b;
  int needed = MultiByteToWideChar(codePage, 0, text.get(), -1, nullptr, 0);
  if (needed > 0) {
    std::vector<WCHAR> byTerminator = Convert(codePage, 0, text.get(), -1, needed, &a);
    std::vector<WCHAR> byLength = Convert(codePage, 0, text.get(), terminated, needed, &b);
    FUZZ_CHECK(a == b && byTerminator == byLength);
    FUZZ_CHECK(byTerminator.back() == 0);
  }
  return 0;
}
