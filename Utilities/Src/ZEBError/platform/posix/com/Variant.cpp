#include "OleAuto.h"

namespace zeb::platform {

void VariantInit(VARIANTARG *variant) {
  variant->vt = VT_EMPTY;
  variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
}

HRESULT VariantClear(VARIANTARG *variant) {
  if (!variant)
    return E_INVALIDARG;
  VARTYPE type = variant->vt;
  if (type & VT_BYREF) {
    // A reference owns nothing.
  } else if (type & VT_ARRAY) {
    if (HRESULT hr = SafeArrayDestroy(variant->parray); FAILED(hr))
      return hr;
  } else {
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UI1:
    case VT_I8:
      break;
    case VT_BSTR:
      SysFreeString(variant->bstrVal);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (variant->punkVal)
        variant->punkVal->Release();
      break;
    default:
      return DISP_E_BADVARTYPE;
    }
  }
  variant->vt = VT_EMPTY;
  return S_OK;
}

} // namespace zeb::platform
