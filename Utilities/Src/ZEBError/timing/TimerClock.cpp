/*
 * Holds the timers' two replaceable clock sources and reads them: TimerTick and TimerStamp call an
 * installed function when one is set, else the system tick and the runtime's date and time. The
 * setter stores both with release ordering and the readers load with acquire.
 */
#include "TimerClock.h"

#include <atomic>

namespace {

std::atomic<ZEBInternalTickFunction> g_TickSource{nullptr};
std::atomic<ZEBInternalStampFunction> g_StampSource{nullptr};

} // namespace

extern "C" void ZEBInternal_SetTimerClock(ZEBInternalTickFunction tick,
                                          ZEBInternalStampFunction stamp) {
  g_TickSource.store(tick, std::memory_order_release);
  g_StampSource.store(stamp, std::memory_order_release);
}

namespace zeb::timing {

platform::DWORD TimerTick() {
  ZEBInternalTickFunction tick = g_TickSource.load(std::memory_order_acquire);
  // A null source, which is the initial state and what a null argument restores, falls back to
  // GetTickCount.
  return tick ? tick() : platform::GetTickCount();
}

void TimerStamp(char *date, char *time) {
  if (ZEBInternalStampFunction stamp = g_StampSource.load(std::memory_order_acquire)) {
    stamp(date, time);
    return;
  }
  platform::_strdate(date);
  platform::_strtime(time);
}

} // namespace zeb::timing
