// The library's attach and detach routine.
#include "LibraryLifetime.h"
#include "platform/Platform.h"

#if defined(_WIN32)

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    zeb::ProcessAttach();
  else if (reason == DLL_PROCESS_DETACH)
    zeb::ProcessDetach();
  // Thread attach and detach do nothing.
  return TRUE;
}

#else

namespace {

// Built after every other static object of the library and so destroyed
// before them (see LibraryLifetime.h).
struct ProcessAttachment {
  ProcessAttachment() { zeb::ProcessAttach(); }
  ~ProcessAttachment() { zeb::ProcessDetach(); }
};

ProcessAttachment g_Attachment ZEB_INIT_PRIORITY(ZEB_PRIORITY_ATTACH);

} // namespace

#endif
