// Attach and detach work of the timing subsystem (filled in with the timers).
#include "../LibraryLifetime.h"

namespace zeb {

void ProcessAttach() {}
void ProcessDetach() {}

} // namespace zeb
