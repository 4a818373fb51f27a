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

std::atomic<bool> g_TimersOpen{false};
// The open log, or null; set at most once, by the first PrintTimer call.
std::FILE *g_TimerLogFile = nullptr;
// True until the first PrintTimer call has made its one attempt to open the log.
bool g_TimerLogPending = true;

// Room for 255 characters and the terminating zero.
constexpr std::size_t kTimerLineSize = 256;

// The log is "TarvoTimer.log" in "Tarvo_Temp/BurnLogs" under the user's
// temporary folder, and only if that folder exists already. The platform
// layer refuses a folder or file that another user could have planted.
void OpenTimerLog() {
  g_TimerLogFile = OpenLogFile({"Tarvo_Temp", "BurnLogs"}, "TarvoTimer.log");
  g_TimerLogPending = false;
}

// The gathered text of a TimerOutputBatch; only the holder of g_TimerLock
// touches it. A full buffer is sent on the spot, so gathering never allocates.
constexpr bool kBatchOutput = kDebuggerOutputIsStream;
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

// A process copy: the forking thread holds the timers' lock across the copy
// and the log's buffer is empty, so the child starts with a free lock, no
// report half written, and no text that both processes would write.
thread_local bool t_LockedForCopy = false;

void BeforeProcessCopy() {
  if (!TimersOpen())
    return;
  EnterCriticalSection(&g_TimerLock);
  t_LockedForCopy = true;
  if (g_TimerLogFile)
    std::fflush(g_TimerLogFile);
}

void AfterProcessCopyInParent() {
  if (!t_LockedForCopy)
    return;
  t_LockedForCopy = false;
  LeaveCriticalSection(&g_TimerLock);
}

// The child's copy of the lock is held for a thread of the parent; the child
// has only the forking thread and takes a fresh lock.
void AfterProcessCopyInChild() {
  if (!t_LockedForCopy)
    return;
  t_LockedForCopy = false;
  InitializeCriticalSection(&g_TimerLock);
}

} // namespace

bool TimersOpen() { return g_TimersOpen.load(std::memory_order_acquire); }

TimerLockGuard::TimerLockGuard() : m_Held(false) {
  if (!TimersOpen())
    return;
  EnterCriticalSection(&g_TimerLock);
  // Detach may have closed the timers while this thread waited for the lock.
  m_Held = TimersOpen();
  if (!m_Held)
    LeaveCriticalSection(&g_TimerLock);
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
  g_TimersOpen.store(true, std::memory_order_release);
  AtProcessCopy(BeforeProcessCopy, AfterProcessCopyInParent, AfterProcessCopyInChild);
}

void DetachTimerLog(bool releaseLock) {
  if (!TimersOpen())
    return;
  EnterCriticalSection(&g_TimerLock);
  // Closed under the lock: whoever enters it from now on finds the timers
  // closed and leaves again, and the registries and the log are no one's.
  g_TimersOpen.store(false, std::memory_order_release);
  if (g_TimerLogFile)
    std::fclose(g_TimerLogFile);
  g_TimerLogFile = nullptr;
  // Never reopened: text written after detach goes to the debugger only.
  g_TimerLogPending = false;
  LeaveCriticalSection(&g_TimerLock);
  if (releaseLock)
    DeleteCriticalSection(&g_TimerLock);
}

} // namespace zeb::timing

extern "C" void PrintTimer(char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  zeb::timing::TimerPrintV(fmt, args);
  va_end(args);
}
