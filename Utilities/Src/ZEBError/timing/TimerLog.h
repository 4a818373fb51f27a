// The timers' lock and the timer log: the one output path of the timing code.
#pragma once

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>

namespace zeb::timing {

// The timers' lock: a recursive critical section created at process attach.
// The step timers and id timers hold it while they change their registries
// and while they write; PrintTimer takes it too.
extern platform::CRITICAL_SECTION g_TimerLock;

// True from attach until detach closes the timers. Detach clears it while it
// holds g_TimerLock; from then on no thread touches the registries or the log.
bool TimersOpen();

// Holds g_TimerLock for a scope while the timers are open; outside that time
// (during unload or exit) it holds nothing and Held() is false. A thread that
// was waiting for the lock while detach closed the timers lets go of it again.
class TimerLockGuard {
public:
  TimerLockGuard();
  ~TimerLockGuard();
  TimerLockGuard(const TimerLockGuard &) = delete;
  TimerLockGuard &operator=(const TimerLockGuard &) = delete;
  bool Held() const { return m_Held; }

private:
  bool m_Held;
};

// While one exists on the thread that holds g_TimerLock, the texts of the
// PrintTimer calls are gathered and sent when it ends: to the log, then to the
// debugger, each byte for byte as the calls would have written them. Where
// the debugger channel is a byte stream, one write per report instead of one
// per piece costs one system call instead of hundreds, and keeps the report
// whole between other writers. Where each text is a debugger message of its
// own, nothing is gathered.
class TimerOutputBatch {
public:
  // Gathers only while `lock` holds g_TimerLock.
  explicit TimerOutputBatch(const TimerLockGuard &lock);
  // Sends what has been gathered so far; the destructor sends the rest.
  void Send();
  ~TimerOutputBatch();
  TimerOutputBatch(const TimerOutputBatch &) = delete;
  TimerOutputBatch &operator=(const TimerOutputBatch &) = delete;

private:
  bool m_Outermost;
};

// PrintTimer for the library's own constant formats.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void TimerPrint(const char *format, ...);

// PrintTimer("%s", text) without the formatting: the same text, cut to 255
// characters, through the same channels.
void TimerPrintText(const char *text);

// The body of PrintTimer.
void TimerPrintV(const char *format, va_list args);

// Flushes the timer log if it is open (end of a step-timer report).
void FlushTimerLog();

// Attach: creates g_TimerLock and sets up the handling of a process copy.
// Detach: closes the timers and the log; deletes g_TimerLock only when
// `releaseLock` says that no thread can still be on its way into it.
void AttachTimerLog();
void DetachTimerLog(bool releaseLock);

} // namespace zeb::timing
