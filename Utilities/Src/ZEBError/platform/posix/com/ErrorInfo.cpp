// The error object of CreateErrorInfo: one object that answers both
// ICreateErrorInfo and IErrorInfo. A server may hand one object to readers on
// several threads while a writer still fills it, so its fields sit behind a
// lock.
#include "ErrorInfo.h"
#include "../../ComObject.h"
#include "OleAuto.h"

#include <mutex>
#include <new>

namespace zeb::platform {

namespace {

class ErrorObject final : public ComObject<ICreateErrorInfo, IErrorInfo> {
public:
  ~ErrorObject() override {
    SysFreeString(m_source);
    SysFreeString(m_description);
    SysFreeString(m_helpFile);
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    std::lock_guard lock(m_lock);
    m_guid = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Store(m_source, source); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
    return Store(m_description, description);
  }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) override {
    return Store(m_helpFile, helpFile);
  }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) override {
    std::lock_guard lock(m_lock);
    m_helpContext = helpContext;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID *guid) override {
    if (!guid)
      return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    *guid = m_guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR *source) override { return Load(m_source, source); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR *description) override {
    return Load(m_description, description);
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR *helpFile) override {
    return Load(m_helpFile, helpFile);
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD *helpContext) override {
    if (!helpContext)
      return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    *helpContext = m_helpContext;
    return S_OK;
  }

private:
  HRESULT Store(BSTR &field, LPOLESTR text) {
    BSTR copy = SysAllocString(text);
    if (text && !copy)
      return E_OUTOFMEMORY;
    std::lock_guard lock(m_lock);
    SysFreeString(field);
    field = copy;
    return S_OK;
  }
  HRESULT Load(const BSTR &field, BSTR *out) {
    if (!out)
      return E_INVALIDARG;
    std::lock_guard lock(m_lock);
    *out = nullptr;
    if (field) {
      *out = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(field), SysStringByteLen(field));
      if (!*out)
        return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  std::mutex m_lock;
  GUID m_guid = GUID_NULL;
  BSTR m_source = nullptr;
  BSTR m_description = nullptr;
  BSTR m_helpFile = nullptr;
  DWORD m_helpContext = 0;
};

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo **errorInfo) {
  if (!errorInfo)
    return E_INVALIDARG;
  *errorInfo = new (std::nothrow) ErrorObject;
  return *errorInfo ? S_OK : E_OUTOFMEMORY;
}

} // namespace zeb::platform
