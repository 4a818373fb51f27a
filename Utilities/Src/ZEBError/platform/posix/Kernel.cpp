#include "../Platform.h"
#include "../Utf8.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace zeb::platform {

DWORD GetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  auto ms = static_cast<unsigned long long>(ts.tv_sec) * 1000u +
            static_cast<unsigned long long>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

namespace {

// Asking the kernel costs more than the rest of opening a step timer, so each
// thread asks once; a forked child asks again, as its thread has a new id.
thread_local DWORD t_ThreadId = 0;
const int g_ForgetThreadIdInChild = pthread_atfork(nullptr, nullptr, [] { t_ThreadId = 0; });

} // namespace

DWORD GetCurrentThreadId() {
  if (t_ThreadId == 0)
    t_ThreadId = static_cast<DWORD>(gettid());
  return t_ThreadId;
}

void OutputDebugStringA(LPCSTR text) {
  if (text)
    std::fwrite(text, 1, std::strlen(text), stderr);
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text)
    return;
  // Converted on the stack when it fits, and written in one piece either way.
  char buffer[4096];
  char *end = buffer;
  for (const WCHAR *p = text; *p;) {
    // Plain ASCII, the bulk of every line, byte for byte.
    while (*p && *p < 0x80 && end < buffer + sizeof(buffer))
      *end++ = static_cast<char>(*p++);
    if (!*p)
      break;
    if (end + 4 > buffer + sizeof(buffer)) {
      std::string utf8 = Utf16ToUtf8(text);
      std::fwrite(utf8.data(), 1, utf8.size(), stderr);
      return;
    }
    end = PutUtf8(NextCodePoint(p), end);
  }
  std::fwrite(buffer, 1, static_cast<std::size_t>(end - buffer), stderr);
}

} // namespace zeb::platform
