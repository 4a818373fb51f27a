// Linux: the class object is registered with the COM stand-in when the
// library is loaded, for the life of the process (the library is never
// unloaded), and the stack's lock is held across fork().
#include "ErrorStack.h"
#include "ErrorStackStore.h"

#include <pthread.h>

namespace zeb::errorstack {

using namespace platform;

namespace {

void BeforeProcessCopy() { ErrorStackStore::Process().BeforeProcessCopy(); }
void AfterProcessCopy() { ErrorStackStore::Process().AfterProcessCopy(); }

// No destructor: a report made while the process exits still finds the class.
[[maybe_unused]] const bool g_Registered = [] {
  pthread_atfork(BeforeProcessCopy, AfterProcessCopy, AfterProcessCopy);
  IUnknown *factory = nullptr;
  if (FAILED(GetClassObject(IID_IUnknown, reinterpret_cast<void **>(&factory))))
    return false;
  DWORD cookie = 0;
  HRESULT hr = CoRegisterClassObject(CLSID_ErrorStack, factory, CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();
  return SUCCEEDED(hr);
}();

} // namespace

} // namespace zeb::errorstack
