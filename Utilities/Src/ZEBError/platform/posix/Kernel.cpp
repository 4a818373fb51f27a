#include "../Platform.h"
#include "../Utf8.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace zeb::platform {

DWORD GetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  auto ms = static_cast<unsigned long long>(ts.tv_sec) * 1000u +
            static_cast<unsigned long long>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

void OutputDebugStringA(LPCSTR text) {
  if (text)
    std::fwrite(text, 1, std::strlen(text), stderr);
}

void OutputDebugStringW(LPCWSTR text) {
  std::string utf8 = Utf16ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

} // namespace zeb::platform
