// OLE Automation: BSTRs (declared in <ZEBError/ZEBBstr.h>), VARIANTs and the
// SAFEARRAYs that the error stack hands over: vectors of interface pointers.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

using VARTYPE = std::uint16_t;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_UNKNOWN = 13,
  VT_ARRAY = 0x2000,
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void *pvData;
  SAFEARRAYBOUND rgsabound[1];
};

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_UNKNOWN = 0x0200;

struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BSTR bstrVal;
    IUnknown *punkVal;
    SAFEARRAY *parray;
    // Keeps the size that COM gives a VARIANT (a record is two pointers).
    struct {
      void *pvRecord;
      void *pRecInfo;
    } record;
  };
};
using VARIANT = tagVARIANT;

// Sets the type to VT_EMPTY.
ZEBCOM_API void VariantInit(VARIANT *variant);
// Frees what the VARIANT holds (string, interface reference, array) and sets
// it to VT_EMPTY; DISP_E_BADVARTYPE for a type it does not know, which it
// leaves in place.
ZEBCOM_API HRESULT VariantClear(VARIANT *variant);

// A vector of `count` interface pointers from `lowerBound`, all null; null
// for any other element type than VT_UNKNOWN or when memory runs out.
ZEBCOM_API SAFEARRAY *SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
// Releases the elements and frees the array.
ZEBCOM_API HRESULT SafeArrayDestroy(SAFEARRAY *array);
ZEBCOM_API UINT SafeArrayGetDim(SAFEARRAY *array);
ZEBCOM_API HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *type);
// Bounds of dimension `dim`, counted from 1; DISP_E_BADINDEX for another one.
ZEBCOM_API HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound);
ZEBCOM_API HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound);
// Copies the element at `*index` out with a reference for the caller.
ZEBCOM_API HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *index, void *element);
// Stores the interface pointer `element` (by value) with a reference of the
// array's, releasing what was there.
ZEBCOM_API HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *index, void *element);

} // namespace zeb::platform
