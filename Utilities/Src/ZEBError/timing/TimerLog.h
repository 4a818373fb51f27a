// The timers' lock and the timer log: the one output path of the timing code.
#pragma once

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>

namespace zeb::timing {

// The timers' lock: a recursive critical section that lives from process
// attach to process detach. The step timers and id timers hold it while they
// change their registries and while they write; PrintTimer takes it too.
extern platform::CRITICAL_SECTION g_TimerLock;

// True between the creation of g_TimerLock at attach and its deletion at detach.
bool TimerLockAlive();

// Holds g_TimerLock for a scope while the library is attached; outside that
// time (during unload) it holds nothing and Held() is false.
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
// debugger, each byte for byte as the calls would have written them. On Linux
// the debugger channel is a byte stream (standard error): one write per report
// instead of one per piece costs one system call instead of hundreds, and
// keeps the report whole between other writers. On Windows each call stays a
// debugger message of its own and nothing is gathered.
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

// Attach: creates g_TimerLock. Detach: closes the log and deletes g_TimerLock.
void AttachTimerLog();
void DetachTimerLog();

} // namespace zeb::timing
