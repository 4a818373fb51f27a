// Start-up and shut-down of the library in a process.
//
// Order: the static objects are constructed first (the step-timer registry,
// then the id-timer map), then the attach work runs; at shut-down the detach
// work runs first, then the static objects are destroyed in reverse order.
// On Windows DllMain gives that order by itself. On Linux the statics carry
// GCC init priorities (lower constructs earlier and is destroyed later), and
// the attach/detach pair is the constructor/destructor of the static object
// with the highest priority, so it is built last and destroyed first.
#pragma once

#if defined(_WIN32)
#define ZEB_INIT_PRIORITY(n)
#else
#define ZEB_INIT_PRIORITY(n) __attribute__((init_priority(n)))
#endif

#define ZEB_PRIORITY_TIMER_CONTEXTS 1001
#define ZEB_PRIORITY_ID_TIMERS 1002
#define ZEB_PRIORITY_ATTACH 1003

namespace zeb {

// Process attach: creates the timers' lock.
void ProcessAttach();
// Process detach: deletes the timers' lock and closes the timer log.
void ProcessDetach();

} // namespace zeb
