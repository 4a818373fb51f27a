// Joining COM per thread, and creating objects through the per-process class
// registry that servers register their class objects into.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_ALL = 0x17,
};

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
};

// The calling thread joins COM: S_OK the first time, S_FALSE for each further
// call in the same model (each one counted), RPC_E_CHANGED_MODE for the other
// model (not counted), E_INVALIDARG for a reserved pointer that is not null.
ZEBCOM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
ZEBCOM_API HRESULT CoInitialize(LPVOID reserved);
// Undoes one counted CoInitializeEx; the last one leaves COM.
ZEBCOM_API void CoUninitialize();

// Creates an object of a registered class. The out pointer is null on every
// failure: E_POINTER, CO_E_NOTINITIALIZED on a thread that has not joined COM
// (there is no implicit apartment), REGDB_E_CLASSNOTREG when no class object
// is registered for the class in one of the contexts asked for, else what the
// class object's CreateInstance gives.
ZEBCOM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID riid,
                                    LPVOID *object);

// Registers a class object (it must answer IClassFactory) for the process and
// holds a reference on it until revoked. The latest registration of a class
// hides earlier ones until it is revoked. Unlike Windows, registering needs
// no COM on the calling thread, so that a server can register when it loads.
ZEBCOM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *classObject, DWORD context,
                                         DWORD flags, DWORD *cookie);
// Removes a registration and releases its reference; CO_E_OBJNOTREG for an
// unknown cookie.
ZEBCOM_API HRESULT CoRevokeClassObject(DWORD cookie);

} // namespace zeb::platform
