#include "Process.h"

#include <pthread.h>

namespace zeb::platform {

// pthread_atfork ties the handlers to the library that registers them; dlclose
// removes them.
void AtProcessCopy(void (*prepare)(), void (*parent)(), void (*child)()) {
  pthread_atfork(prepare, parent, child);
}

} // namespace zeb::platform
