// IErrorStack: the interface of the process error stack, shared by its server
// (this folder) and its client in the library. Its layout is COM's: the
// IUnknown methods, then Clear, Push and GetErrors in this order.
#pragma once

#include "platform/ComObject.h"

namespace zeb {

using platform::HRESULT;
using platform::IErrorInfo;
using platform::VARIANT;

inline constexpr platform::CLSID CLSID_ErrorStack = {
    0xA6704E81, 0xD322, 0x4B82, {0x92, 0xEB, 0x00, 0xD1, 0x5D, 0x17, 0x6C, 0x7B}};
inline constexpr platform::IID IID_IErrorStack = {
    0xCB23E7F0, 0x7014, 0x4A85, {0xB9, 0x8A, 0xBD, 0xDC, 0x8F, 0x78, 0x4A, 0x52}};

struct IErrorStack : platform::IUnknown {
  // Empties the stack.
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
  // Puts an error object on the stack; the server takes its own reference.
  virtual HRESULT STDMETHODCALLTYPE Push(IErrorInfo *error) = 0;
  // Fills a VARIANT that the caller has initialised with a one-dimensional
  // SAFEARRAY (lower bound 0) of the entries as VT_UNKNOWN, oldest first. The
  // caller frees it with VariantClear.
  virtual HRESULT STDMETHODCALLTYPE GetErrors(VARIANT *errors) = 0;
};

} // namespace zeb

template <> inline const zeb::platform::IID &zeb::platform::IidOf<zeb::IErrorStack>() {
  return zeb::IID_IErrorStack;
}
