// Start-up and shut-down of the library in a process.
//
// Order: the static objects are constructed first (the step-timer registry,
// then the id-timer map), then the attach work runs; at shut-down the detach
// work runs first, then the static objects are destroyed in reverse order.
// On Windows DllMain gives that order by itself. On Linux the statics carry
// init priorities (ZEB_INIT_PRIORITY: lower constructs earlier and is
// destroyed later), and the attach/detach pair is the constructor/destructor
// of the static object with the highest priority, so it is built last and
// destroyed first.
#pragma once

#include "platform/Platform.h"

#define ZEB_PRIORITY_TIMER_CONTEXTS 1001
#define ZEB_PRIORITY_ID_TIMERS 1002
#define ZEB_PRIORITY_ATTACH 1003

namespace zeb {

// Process attach: creates the timers' lock.
void ProcessAttach();
// Process detach: closes the timers, so that no thread uses the timer
// registries or the log any more, and closes the timer log. `releaseLock`
// says whether no thread can still be on its way into the timers' lock; only
// then is the lock deleted.
void ProcessDetach(bool releaseLock);

} // namespace zeb
