#include "../Platform.h"
#include "../Utf8.h"

#include <cerrno>
#include <csignal>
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

namespace {

// The debugger channel is the standard error stream, written straight to its
// descriptor so that nothing of the text is lost and the process never dies
// of it: a signal that interrupts the write, or cuts it short, only makes it
// go on; a reader that has gone (EPIPE) ends the text quietly, the SIGPIPE
// that the write raised taken back, as a Windows debugger channel without a
// debugger never ends the process. The caller's errno is kept.
void WriteDebugText(const char *text, std::size_t length) {
  if (length == 0)
    return;
  const int savedErrno = errno;
  // What the program itself left in the stream's buffer goes first.
  std::fflush(stderr);
  sigset_t pipeOnly, savedMask, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &savedMask);
  // A SIGPIPE that was waiting already is not this write's to take.
  const bool pipeWasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
  bool readerGone = false;
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      // A closed or non-blocking full channel drops the rest, as before.
      readerGone = errno == EPIPE;
      break;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  if (readerGone && !pipeWasPending) {
    const timespec noWait{};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  errno = savedErrno;
}

} // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text)
    WriteDebugText(text, std::strlen(text));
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
      WriteDebugText(utf8.data(), utf8.size());
      return;
    }
    end = PutUtf8(NextCodePoint(p), end);
  }
  WriteDebugText(buffer, static_cast<std::size_t>(end - buffer));
}

} // namespace zeb::platform
