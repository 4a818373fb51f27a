// Joining COM. The error-stack calls of <ZEBError/ZEBErrorStack.h> reach the
// error stack only from a thread that has joined COM (CoInitializeEx, either
// model), or from any thread while some thread of the process is in the
// multithreaded apartment. This header gives the same calls on every platform:
//
//     if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
//       ... ZEBReportError, ZEBGetErrorStack ...
//       CoUninitialize();
//     }
//
// Windows: the system's <objbase.h>. Linux: the COM stand-in libZEBCom, which
// ZEBError links; only the names of that example are brought into the global
// namespace, with the results CoInitializeEx gives (S_OK, S_FALSE,
// RPC_E_CHANGED_MODE, E_INVALIDARG). Compiles as C++11.
#ifndef ZEBERROR_ZEBCOM_H
#define ZEBERROR_ZEBCOM_H

#if defined(_WIN32)
#include <objbase.h>
#else
#include "ZEBBstr.h"

namespace zeb {
namespace platform {

typedef uint32_t DWORD;
typedef void *LPVOID;

// Code ported from Windows may bring macros of its own for these names; a
// macro defined before this header is kept (the constant is then left out,
// and the parentheses keep a function-like macro from expanding here).
#ifndef S_OK
constexpr HRESULT S_OK = 0;
#endif
#ifndef S_FALSE
constexpr HRESULT S_FALSE = 1;
#endif
#ifndef E_INVALIDARG
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
#endif
#ifndef RPC_E_CHANGED_MODE
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
#endif
constexpr bool(SUCCEEDED)(HRESULT hr) { return hr >= 0; }
constexpr bool(FAILED)(HRESULT hr) { return hr < 0; }

// The apartment a thread joins: the one multithreaded apartment of the
// process, or a single-threaded apartment of its own.
enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
};

// The calling thread joins COM: S_OK the first time, S_FALSE for each further
// call in the same model (each one counted), RPC_E_CHANGED_MODE for the other
// model (not counted), E_INVALIDARG for a reserved pointer that is not null.
// A thread that has not joined but uses the multithreaded apartment
// implicitly may still join either model.
ZEBCOM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
// Undoes one counted CoInitializeEx; the last one leaves COM. A thread that
// ends without leaving leaves as it ends.
ZEBCOM_API void CoUninitialize();

} // namespace platform
} // namespace zeb

using zeb::platform::COINIT;
using zeb::platform::COINIT_APARTMENTTHREADED;
using zeb::platform::COINIT_MULTITHREADED;
using zeb::platform::CoInitializeEx;
using zeb::platform::CoUninitialize;
using zeb::platform::FAILED;
using zeb::platform::HRESULT;
using zeb::platform::SUCCEEDED;
#ifndef E_INVALIDARG
using zeb::platform::E_INVALIDARG;
#endif
#ifndef RPC_E_CHANGED_MODE
using zeb::platform::RPC_E_CHANGED_MODE;
#endif
#ifndef S_FALSE
using zeb::platform::S_FALSE;
#endif
#ifndef S_OK
using zeb::platform::S_OK;
#endif
#endif

#endif
