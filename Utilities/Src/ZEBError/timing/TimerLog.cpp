// PrintTimer and the state behind it: the lock, the log stream, and the one
// attempt to open the log.
#include "TimerLog.h"

#include <ZEBError/ZEBTimer.h>

#include <atomic>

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
  _vsnprintf(line, kTimerLineSize - 1, format, args);
  line[kTimerLineSize - 1] = '\0';
  if (lock.Held()) {
    if (g_TimerLogPending)
      OpenTimerLog();
    if (g_TimerLogFile)
      std::fputs(line, g_TimerLogFile);
  }
  // The file first, then the debugger.
  OutputDebugStringA(line);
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
