/*
 * VariantInit marks a VARIANT empty, and VariantClear frees what it holds according to its type
 * tag and then marks it empty.
 */
#include "OleAuto.h"

namespace zeb::platform {

void VariantInit(VARIANT *variant) {
  variant->vt = VT_EMPTY;
  variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT *variant) {
  if (!variant)
    return E_INVALIDARG;
  switch (variant->vt) {
  case VT_EMPTY:
  case VT_I4:
    break;
  case VT_BSTR:
    SysFreeString(variant->bstrVal);
    break;
  case VT_UNKNOWN:
  case VT_DISPATCH:
    if (variant->punkVal)
      variant->punkVal->Release();
    break;
  // Arrays of dispatch pointers are also destroyed through SafeArrayDestroy, which releases each
  // element as an IUnknown.
  case VT_ARRAY | VT_UNKNOWN:
  case VT_ARRAY | VT_DISPATCH:
    SafeArrayDestroy(variant->parray);
    break;
  default:
    // An unknown tag returns here before vt is reset, so the VARIANT keeps its contents.
    return DISP_E_BADVARTYPE;
  }
  variant->vt = VT_EMPTY;
  return S_OK;
}

} // namespace zeb::platform
