// Windows: the library's entry point runs the attach and detach work.
#include "../../LibraryLifetime.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    zeb::ProcessAttach();
  else if (reason == DLL_PROCESS_DETACH)
    // At FreeLibrary no thread is inside the library any more, and at process
    // exit the loader has ended every other thread before this call.
    zeb::ProcessDetach(true);
  // Thread attach and detach do nothing.
  return TRUE;
}
