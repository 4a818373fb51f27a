// OLE Automation: BSTRs (declared in <ZEBError/ZEBBstr.h>), VARIANTs and
// SAFEARRAYs. Arrays hold interface pointers (VT_UNKNOWN, VT_DISPATCH), BSTRs
// or 32-bit integers.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_I8 = 20,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Bounds are stored as COM stores them: the last dimension first.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void *pvData;
  SAFEARRAYBOUND rgsabound[1];
};

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;

struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    std::int16_t iVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown *punkVal;
    IDispatch *pdispVal;
    SAFEARRAY *parray;
    void *byref;
    // Keeps the size that COM gives a VARIANT (a record is two pointers).
    struct {
      void *pvRecord;
      void *pRecInfo;
    } record;
  };
};
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;

// Sets the type to VT_EMPTY.
ZEBCOM_API void VariantInit(VARIANTARG *variant);
// Frees what the VARIANT holds (string, interface reference, array) and sets
// it to VT_EMPTY; DISP_E_BADVARTYPE for a type it does not know, and
// DISP_E_ARRAYISLOCKED for a locked array, which it leaves in place.
ZEBCOM_API HRESULT VariantClear(VARIANTARG *variant);

// A new array of `dims` dimensions; null for an element type it does not
// hold, a dimension count of 0 or when memory runs out. Elements start null.
ZEBCOM_API SAFEARRAY *SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND *bounds);
// One dimension of `count` elements from `lowerBound`.
ZEBCOM_API SAFEARRAY *SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
// Frees the elements (releases interfaces, frees strings) and the array.
ZEBCOM_API HRESULT SafeArrayDestroy(SAFEARRAY *array);
ZEBCOM_API UINT SafeArrayGetDim(SAFEARRAY *array);
ZEBCOM_API UINT SafeArrayGetElemsize(SAFEARRAY *array);
ZEBCOM_API HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *type);
// Bounds of dimension `dim`, counted from 1.
ZEBCOM_API HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound);
ZEBCOM_API HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound);
// Indices name one element, one per dimension in the order of rgsabound (the
// last dimension first, as COM orders them).
// Copies the element at `indices` out: an interface gets a reference for the caller, a string is
// copied.
ZEBCOM_API HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *indices, void *element);
// Stores a copy of `element` (interface pointer, BSTR or LONG, passed by
// address for LONG, by value for pointers), releasing what was there.
ZEBCOM_API HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *indices, void *element);
ZEBCOM_API HRESULT SafeArrayLock(SAFEARRAY *array);
ZEBCOM_API HRESULT SafeArrayUnlock(SAFEARRAY *array);

} // namespace zeb::platform
