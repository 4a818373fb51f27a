// PrintTimer and the state behind it: the lock, the log stream, and the one
// attempt to open the log.
#include "TimerLog.h"

#include <ZEBError/ZEBTimer.h>

#include <atomic>
#include <cstring>

namespace zeb::timing {

using namespace zeb::platform;

CRITICAL_SECTION g_TimerLock;

namespace {

std::atomic<bool> g_TimerLockAlive{false};
// The open log, or null; set at most once, by the first PrintTimer call.
std::FILE *g_TimerLogFile = nullptr;
// True until the first PrintTimer call has made its one attempt to open the log.
bool g_TimerLogPending = true;

// Room for 255 characters and the terminating zero.
constexpr std::size_t kTimerLineSize = 256;

// The log is "TarvoTimer.log" in "Tarvo_Temp/BurnLogs" under the user's
// temporary folder (long form), and only if that folder exists already.
void OpenTimerLog() {
  WCHAR path[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, path);
  GetLongPathNameW(path, path, MAX_PATH);
  // A path that does not fit leaves the log closed rather than opening it in
  // whatever folder the shortened path names.
  if (PathAppendW(path, ZTEXT("Tarvo_Temp")) && PathAppendW(path, ZTEXT("BurnLogs")) &&
      PathFileExistsW(path) && PathAppendW(path, ZTEXT("TarvoTimer.log")))
    g_TimerLogFile = _wfopen(path, ZTEXT("at"));
  g_TimerLogPending = false;
}

// The gathered text of a TimerOutputBatch; only the holder of g_TimerLock
// touches it. A full buffer is sent on the spot, so gathering never allocates.
#if defined(_WIN32)
constexpr bool kBatchOutput = false;
#else
constexpr bool kBatchOutput = true;
#endif
bool g_Batching = false;
char g_Batch[16 * 1024];
std::size_t g_BatchLength = 0;

// The gathered text to the log, then to the debugger.
void SendBatch() {
  if (g_BatchLength == 0)
    return;
  g_Batch[g_BatchLength] = '\0';
  if (g_TimerLogFile)
    std::fwrite(g_Batch, 1, g_BatchLength, g_TimerLogFile);
  OutputDebugStringA(g_Batch);
  g_BatchLength = 0;
}

// One formatted text of at most 255 characters: to the log (when this thread
// holds the lock) and then to the debugger, or into the batch.
void Emit(const char *line, std::size_t length, bool locked) {
  if (locked) {
    if (g_TimerLogPending)
      OpenTimerLog();
    if (g_Batching) {
      if (g_BatchLength + length >= sizeof(g_Batch))
        SendBatch();
      std::memcpy(g_Batch + g_BatchLength, line, length);
      g_BatchLength += length;
      return;
    }
    if (g_TimerLogFile)
      std::fputs(line, g_TimerLogFile);
  }
  // The file first, then the debugger.
  OutputDebugStringA(line);
}

} // namespace

bool TimerLockAlive() { return g_TimerLockAlive.load(std::memory_order_acquire); }

TimerLockGuard::TimerLockGuard() : m_Held(TimerLockAlive()) {
  if (m_Held)
    EnterCriticalSection(&g_TimerLock);
}

TimerLockGuard::~TimerLockGuard() {
  if (m_Held)
    LeaveCriticalSection(&g_TimerLock);
}

void TimerPrintV(const char *format, va_list args) {
  if (!format)
    return;
  // PrintTimer takes the timers' lock itself, so that direct callers on
  // several threads never mix their lines or race for the log.
  TimerLockGuard lock;
  // The line is formatted on the caller's stack: no text is shared between
  // calls, even after detach, when there is no lock any more.
  char line[kTimerLineSize];
  zeb::platform::_vsnprintf(line, kTimerLineSize - 1, format, args);
  line[kTimerLineSize - 1] = '\0';
  // As text: a zero that a directive wrote ends it.
  Emit(line, std::strlen(line), lock.Held());
}

void TimerPrintText(const char *text) {
  TimerLockGuard lock;
  char line[kTimerLineSize];
  std::size_t length = 0;
  while (length < kTimerLineSize - 1 && text[length]) {
    line[length] = text[length];
    ++length;
  }
  line[length] = '\0';
  Emit(line, length, lock.Held());
}

TimerOutputBatch::TimerOutputBatch(const TimerLockGuard &lock)
    : m_Outermost(kBatchOutput && lock.Held() && !g_Batching) {
  if (m_Outermost)
    g_Batching = true;
}

void TimerOutputBatch::Send() {
  if (m_Outermost)
    SendBatch();
}

TimerOutputBatch::~TimerOutputBatch() {
  if (!m_Outermost)
    return;
  SendBatch();
  g_Batching = false;
}

void TimerPrint(const char *format, ...) {
  va_list args;
  va_start(args, format);
  TimerPrintV(format, args);
  va_end(args);
}

void FlushTimerLog() {
  TimerLockGuard lock;
  if (lock.Held() && g_TimerLogFile)
    std::fflush(g_TimerLogFile);
}

void AttachTimerLog() {
  InitializeCriticalSection(&g_TimerLock);
  g_TimerLockAlive.store(true, std::memory_order_release);
}

void DetachTimerLog() {
  if (!TimerLockAlive())
    return;
  EnterCriticalSection(&g_TimerLock);
  if (g_TimerLogFile)
    std::fclose(g_TimerLogFile);
  g_TimerLogFile = nullptr;
  // Never reopened: text written after detach goes to the debugger only.
  g_TimerLogPending = false;
  g_TimerLockAlive.store(false, std::memory_order_release);
  LeaveCriticalSection(&g_TimerLock);
  DeleteCriticalSection(&g_TimerLock);
}

} // namespace zeb::timing

extern "C" void PrintTimer(char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  zeb::timing::TimerPrintV(fmt, args);
  va_end(args);
}
