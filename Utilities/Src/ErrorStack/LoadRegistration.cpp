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
// A copy of this library loaded from another path finds the class served
// already and leaves it to the first copy: registered as well, it would hide
// the first copy's stack, and readers would lose every entry reported so far.
[[maybe_unused]] const bool g_Registered = [] {
  pthread_atfork(BeforeProcessCopy, AfterProcessCopy, AfterProcessCopy);
  IUnknown *factory = nullptr;
  if (SUCCEEDED(CoGetClassObject(CLSID_ErrorStack, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                                 reinterpret_cast<void **>(&factory)))) {
    factory->Release();
    return false;
  }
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
