// Joining COM per thread (CoInitializeEx and CoUninitialize are declared in
// <ZEBError/ZEBCom.h>), and creating objects through the per-process class
// registry that servers register their class objects into.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_ALL = 0x17, // in-process server and handler, local and remote server
};

enum REGCLS : DWORD {
  REGCLS_MULTIPLEUSE = 1,
};

// Creates an object of a registered class. The out pointer is null on every
// failure: E_POINTER, CO_E_NOTINITIALIZED on a thread that has not joined COM
// while no thread of the process is in the multithreaded apartment (while one
// is, the thread uses that apartment, as on Windows), REGDB_E_CLASSNOTREG when
// no class object is registered for the class in one of the contexts asked
// for, else what the class object's CreateInstance gives.
ZEBCOM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID riid,
                                    LPVOID *object);

// The class object registered for a class (the latest registration serving
// one of the contexts asked for), asked for `riid`: E_POINTER, then
// REGDB_E_CLASSNOTREG when none is registered, else what its QueryInterface
// gives. Like registering, and unlike Windows, it needs no COM on the calling
// thread, so that a server that loads can see whether another copy serves.
ZEBCOM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID reserved, REFIID riid,
                                    LPVOID *object);

// Registers a class object (it must answer IClassFactory) for the process and
// holds a reference on it until revoked. The latest registration of a class
// hides earlier ones until it is revoked. Unlike Windows, registering needs
// no COM on the calling thread, so that a server can register when it loads;
// every registration serves every apartment.
ZEBCOM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *classObject, DWORD context,
                                         DWORD flags, DWORD *cookie);
// Removes a registration and releases its reference; CO_E_OBJNOTREG for an
// unknown cookie.
ZEBCOM_API HRESULT CoRevokeClassObject(DWORD cookie);

} // namespace zeb::platform
