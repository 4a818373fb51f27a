// Linux: the class object is registered with the COM stand-in while the
// library is loaded.
#include "ErrorStack.h"

namespace zeb::errorstack {

using namespace platform;

namespace {

struct LoadRegistration {
  DWORD cookie = 0;

  LoadRegistration() {
    IUnknown *factory = nullptr;
    if (SUCCEEDED(GetClassObject(IID_IUnknown, reinterpret_cast<void **>(&factory)))) {
      CoRegisterClassObject(CLSID_ErrorStack, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                            &cookie);
      factory->Release();
    }
  }
  ~LoadRegistration() {
    if (cookie)
      CoRevokeClassObject(cookie);
  }
};

LoadRegistration g_Registration;

} // namespace

} // namespace zeb::errorstack
