// Linux: the attach and detach work is the constructor and destructor of a
// static object of the library.
#include "../../LibraryLifetime.h"

namespace {

// Built after every other static object of the library and so destroyed
// before them (see LibraryLifetime.h). The destructor runs at dlclose and
// also inside exit(), where other threads of the process go on running: the
// detach work may not take away anything that they could still be using.
struct ProcessAttachment {
  ProcessAttachment() { zeb::ProcessAttach(); }
  ~ProcessAttachment() { zeb::ProcessDetach(false); }
};

ProcessAttachment g_Attachment ZEB_INIT_PRIORITY(ZEB_PRIORITY_ATTACH);

} // namespace
