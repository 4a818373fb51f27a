// COM and OLE Automation: the real ones, brought into namespace zeb::platform.
// REFIID, REFCLSID, REFGUID, STDMETHODCALLTYPE, CLSCTX_ALL and the HRESULT
// values are macros of the system headers and need no declaration here.
#pragma once

#include <objbase.h>
#include <oleauto.h>

namespace zeb::platform {

using ::CLSID;
using ::GUID;
using ::IID;
using ::IsEqualGUID;

using ::GUID_NULL;
using ::IClassFactory;
using ::ICreateErrorInfo;
using ::IErrorInfo;
using ::IID_IClassFactory;
using ::IID_ICreateErrorInfo;
using ::IID_IErrorInfo;
using ::IID_IUnknown;
using ::IUnknown;

using ::CLSCTX_INPROC_SERVER;
using ::CoCreateInstance;
using ::COINIT_APARTMENTTHREADED;
using ::COINIT_MULTITHREADED;
using ::CoInitializeEx;
using ::CoRegisterClassObject;
using ::CoRevokeClassObject;
using ::CoUninitialize;
using ::CreateErrorInfo;
using ::REGCLS_MULTIPLEUSE;

using ::BSTR;
using ::LPOLESTR;
using ::OLECHAR;
using ::SysAllocString;
using ::SysAllocStringByteLen;
using ::SysAllocStringLen;
using ::SysFreeString;
using ::SysStringByteLen;
using ::SysStringLen;

using ::SAFEARRAY;
using ::SafeArrayCreateVector;
using ::SafeArrayDestroy;
using ::SafeArrayGetDim;
using ::SafeArrayGetElement;
using ::SafeArrayGetLBound;
using ::SafeArrayGetUBound;
using ::SafeArrayGetVartype;
using ::SafeArrayPutElement;
using ::VARIANT;
using ::VariantClear;
using ::VariantInit;
using ::VARTYPE;
using ::VT_ARRAY;
using ::VT_BSTR;
using ::VT_DISPATCH;
using ::VT_EMPTY;
using ::VT_UNKNOWN;

// Windows keeps no count of live objects; objects built on ComObject count
// nowhere there.
inline void ComCountObject(long) {}

} // namespace zeb::platform
