// Error objects: ICreateErrorInfo to fill one, IErrorInfo to read it.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

struct IErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID *guid) = 0;
  // Each getter hands out a new BSTR that the caller frees (null when unset).
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR *source) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR *description) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR *helpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD *helpContext) = 0;
};
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

struct ICreateErrorInfo : IUnknown {
  // Each setter keeps its own copy of the value; null texts stay null.
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) = 0;
};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// A new, empty error object (GUID_NULL, no texts, help context 0); works on
// any thread, initialised for COM or not. E_OUTOFMEMORY when memory runs out.
ZEBCOM_API HRESULT CreateErrorInfo(ICreateErrorInfo **errorInfo);

} // namespace zeb::platform
