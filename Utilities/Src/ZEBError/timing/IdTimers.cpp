// Id timers: intervals started and ended by a caller's number, on any thread.
#include <ZEBError/ZEBTimer.h>

#include "../LibraryLifetime.h"
#include "TimerClock.h"
#include "TimerLog.h"

#include <map>
#include <string>

namespace {

using zeb::platform::DWORD;
using zeb::timing::TimerLockGuard;
using zeb::timing::TimerPrint;

class CIdTimerStart {
public:
  std::string m_Text;
  DWORD m_Tick;
};

// One record per running id. Built after the step-timer registry and before
// g_TimerLock exists; destroyed after detach has closed the timers, dropping
// what still runs.
std::map<ZEB_LONG, CIdTimerStart> g_IdTimers ZEB_INIT_PRIORITY(ZEB_PRIORITY_ID_TIMERS);

} // namespace

extern "C" void ZEBIdTimerStart(ZEB_LONG id, char *text) {
  TimerLockGuard lock;
  if (!lock.Held())
    return;
  CIdTimerStart start{text ? text : "", 0};
  start.m_Tick = zeb::timing::TimerTick();
  // A running id is restarted: the earlier start is replaced silently.
  g_IdTimers.insert_or_assign(id, std::move(start));
}

extern "C" void ZEIIdTimerEnd(ZEB_LONG id, char *text) {
  // Held across both lines, so that they are never separated by other timer output.
  TimerLockGuard lock;
  if (!lock.Held())
    return;
  zeb::timing::TimerOutputBatch batch(lock); // on Linux both lines in one write
  const DWORD end = zeb::timing::TimerTick();
  // A null end text is printed as empty text.
  const char *endText = text ? text : "";
  auto found = g_IdTimers.find(id);
  if (found == g_IdTimers.end()) {
    TimerPrint("$$$$ Start Timer with Id %d is not found (%s)", static_cast<int>(id), endText);
    return;
  }
  // Signed: an interval of 2^31 ms or more shows negative.
  const auto elapsed = static_cast<std::int32_t>(end - found->second.m_Tick);
  TimerPrint("$$$$ StartTimer: Id:%d %s\n", static_cast<int>(id), found->second.m_Text.c_str());
  TimerPrint("$$$$ EndTimer  : Id:%d %8.2f (secs) %s\n", static_cast<int>(id),
             static_cast<double>(elapsed) * 0.001, endText);
  g_IdTimers.erase(found);
}
