// The clock of the timers: the millisecond tick and the local date and time of
// a report heading, read through one replaceable seam.
#pragma once

#include "platform/Platform.h"

#include <ZEBError/ZEBErrorTypes.h>

extern "C" {
typedef ZEB_ULONG (*ZEBInternalTickFunction)(void);
typedef void (*ZEBInternalStampFunction)(char *date, char *time);

// Replaces the timers' tick source and heading stamp (date and time, 16
// characters each); null restores the system's own. Tests drive the clock
// through this hook. It is exported, under a name no caller will take for part
// of the interface, because the tests must reach the one copy of the timers'
// state that lives inside the shared library: a test-only static copy of the
// timing sources would carry registries and a lock of its own.
ZEBERROR_API void ZEBInternal_SetTimerClock(ZEBInternalTickFunction tick,
                                            ZEBInternalStampFunction stamp);
}

namespace zeb::timing {

// Milliseconds since system start, or the tick of the installed test clock.
platform::DWORD TimerTick();

// The local date ("MM/DD/YY") and time ("HH:MM:SS") for a report heading,
// into buffers of 16 characters.
void TimerStamp(char *date, char *time);

} // namespace zeb::timing
