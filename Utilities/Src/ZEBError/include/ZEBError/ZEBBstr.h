// BSTR, the OLE length-prefixed wide string, and the calls that allocate and
// free it. Windows: the real ones from OLE Automation. Linux: those of the COM
// stand-in library libZEBCom, in namespace zeb::platform, with 16-bit units.
// Compiles as C++11.
#ifndef ZEBERROR_ZEBBSTR_H
#define ZEBERROR_ZEBBSTR_H

#if defined(_WIN32)
#include <windows.h>

#include <oleauto.h>
#else
#include <stdint.h>

#define ZEBCOM_API __attribute__((visibility("default")))

namespace zeb {
namespace platform {

typedef int32_t HRESULT;
typedef unsigned int UINT;
typedef char16_t OLECHAR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;
typedef const char *LPCSTR;
// Points at the first unit; the byte length is kept in the 32 bits before it,
// and a zero unit follows the text.
typedef OLECHAR *BSTR;

// A copy of `text` up to its first zero unit; null for a null text or when
// memory runs out.
ZEBCOM_API BSTR SysAllocString(const OLECHAR *text);
// `length` units copied from `text` (left zero when `text` is null), then a
// zero unit; null when memory runs out.
ZEBCOM_API BSTR SysAllocStringLen(const OLECHAR *text, UINT length);
// `length` bytes copied from `bytes` (left zero when `bytes` is null), then a
// zero unit; null when memory runs out.
ZEBCOM_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Frees a BSTR; null is allowed.
ZEBCOM_API void SysFreeString(BSTR text);
// The length in units (bytes / 2, rounded down); 0 for null.
ZEBCOM_API UINT SysStringLen(BSTR text);
// The length in bytes, without the terminator; 0 for null.
ZEBCOM_API UINT SysStringByteLen(BSTR text);

} // namespace platform
} // namespace zeb
#endif

#endif
