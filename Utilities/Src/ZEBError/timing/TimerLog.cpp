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

// The stream's buffer. Every process that loads the library appends to the
// same file, and one write to a file opened to append lands in one piece;
// but a stream left to itself writes its buffer out when the next text does
// not fit, cutting that text in the middle of a line, and another process's
// text could fall inside the line. So the log's text is never given to the
// stream beyond its buffer: before text that would fill it, what the buffer
// holds goes out, whole lines as the timers write them, a report or an id
// timer's pair of lines in one piece. Only the holder of g_TimerLock writes.
constexpr std::size_t kLogBufferSize = 16 * 1024;
char g_LogBuffer[kLogBufferSize];
// What was given to the stream since the log was last flushed here; more
// than it holds after a flush of every stream elsewhere, which only makes
// the next flush come early.
std::size_t g_LogBuffered = 0;

void FlushLog() {
  if (g_TimerLogFile)
    std::fflush(g_TimerLogFile);
  g_LogBuffered = 0;
}

// Text for the log. A text as long as the buffer goes out in parts of whole
// lines where it has line ends.
void AppendLogText(const char *text, std::size_t length) {
  if (!g_TimerLogFile)
    return;
  while (length > 0) {
    if (g_LogBuffered + length >= kLogBufferSize)
      FlushLog();
    std::size_t part = length;
    if (part >= kLogBufferSize) {
      part = kLogBufferSize - 1;
      std::size_t lineEnd = part;
      while (lineEnd > 0 && text[lineEnd - 1] != '\n')
        --lineEnd;
      if (lineEnd > 0)
        part = lineEnd;
    }
    std::fwrite(text, 1, part, g_TimerLogFile);
    g_LogBuffered += part;
    text += part;
    length -= part;
  }
}

// The log is "TarvoTimer.log" in "Tarvo_Temp/BurnLogs" under the user's
// temporary folder, and only if that folder exists already. The platform
// layer refuses a folder or file that another user could have planted.
void OpenTimerLog() {
  g_TimerLogFile = OpenLogFile({"Tarvo_Temp", "BurnLogs"}, "TarvoTimer.log");
  g_TimerLogPending = false;
  if (g_TimerLogFile)
    std::setvbuf(g_TimerLogFile, g_LogBuffer, _IOFBF, kLogBufferSize);
}

// The gathered text of a TimerOutputBatch; only the holder of g_TimerLock
// touches it. A full buffer is sent on the spot, so gathering never allocates.
constexpr bool kBatchOutput = kDebuggerOutputIsStream;
bool g_Batching = false;
char g_Batch[16 * 1024];
std::size_t g_BatchLength = 0;

// The gathered text to the log, then to the debugger: all of it, or (for a
// full batch) up to its last line end, the rest kept, so that no line of a
// long report is cut in two between writes.
void SendBatch(bool wholeLinesOnly = false) {
  std::size_t end = g_BatchLength;
  if (wholeLinesOnly) {
    while (end > 0 && g_Batch[end - 1] != '\n')
      --end;
    if (end == 0)
      end = g_BatchLength;
  }
  if (end == 0)
    return;
  const char kept = g_Batch[end];
  g_Batch[end] = '\0';
  AppendLogText(g_Batch, end);
  OutputDebugStringA(g_Batch);
  g_Batch[end] = kept;
  std::memmove(g_Batch, g_Batch + end, g_BatchLength - end);
  g_BatchLength -= end;
}

// One formatted text of at most 255 characters: to the log (when this thread
// holds the lock) and then to the debugger, or into the batch.
void Emit(const char *line, std::size_t length, bool locked) {
  if (locked) {
    if (g_TimerLogPending)
      OpenTimerLog();
    if (g_Batching) {
      if (g_BatchLength + length >= sizeof(g_Batch))
        SendBatch(true);
      if (g_BatchLength + length >= sizeof(g_Batch))
        SendBatch();
      std::memcpy(g_Batch + g_BatchLength, line, length);
      g_BatchLength += length;
      return;
    }
    AppendLogText(line, length);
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
  FlushLog();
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
  if (lock.Held())
    FlushLog();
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
