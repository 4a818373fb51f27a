// Attach and detach work of the library: the timers' lock and the timer log.
#include "../LibraryLifetime.h"
#include "TimerLog.h"

namespace zeb {

void ProcessAttach() { timing::AttachTimerLog(); }

// Runs before the id-timer map and the step-timer registry are destroyed;
// open timers are dropped with them, without a word.
void ProcessDetach(bool releaseLock) { timing::DetachTimerLog(releaseLock); }

} // namespace zeb
