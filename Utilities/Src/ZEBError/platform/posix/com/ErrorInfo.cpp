// The error object of CreateErrorInfo: one object that answers both
// ICreateErrorInfo and IErrorInfo. A server may hand one object to readers on
// several threads while a writer still fills it, so its fields sit behind a
// lock: one for all error objects, held only while a field is copied, so that
// fork() can hold it across the copy and no child inherits a field half
// written or a lock that a thread of the parent held.
#include "ErrorInfo.h"
#include "../../ComObject.h"
#include "OleAuto.h"

#include <mutex>
#include <new>
#include <pthread.h>

namespace zeb::platform {

namespace {

std::mutex g_FieldLock;

[[maybe_unused]] const int g_ProcessCopyHandlers = pthread_atfork(
    [] { g_FieldLock.lock(); }, [] { g_FieldLock.unlock(); }, [] { g_FieldLock.unlock(); });

class ErrorObject final : public ComObject<ICreateErrorInfo, IErrorInfo> {
public:
  ~ErrorObject() override {
    SysFreeString(m_Source);
    SysFreeString(m_Description);
    SysFreeString(m_HelpFile);
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    std::lock_guard lock(g_FieldLock);
    m_Guid = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Store(m_Source, source); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
    return Store(m_Description, description);
  }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) override {
    return Store(m_HelpFile, helpFile);
  }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) override {
    std::lock_guard lock(g_FieldLock);
    m_HelpContext = helpContext;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID *guid) override {
    if (!guid)
      return E_INVALIDARG;
    std::lock_guard lock(g_FieldLock);
    *guid = m_Guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR *source) override { return Load(m_Source, source); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR *description) override {
    return Load(m_Description, description);
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR *helpFile) override {
    return Load(m_HelpFile, helpFile);
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD *helpContext) override {
    if (!helpContext)
      return E_INVALIDARG;
    std::lock_guard lock(g_FieldLock);
    *helpContext = m_HelpContext;
    return S_OK;
  }

private:
  HRESULT Store(BSTR &field, LPOLESTR text) {
    BSTR copy = SysAllocString(text);
    if (text && !copy)
      return E_OUTOFMEMORY;
    std::lock_guard lock(g_FieldLock);
    SysFreeString(field);
    field = copy;
    return S_OK;
  }
  HRESULT Load(const BSTR &field, BSTR *out) {
    if (!out)
      return E_INVALIDARG;
    std::lock_guard lock(g_FieldLock);
    *out = nullptr;
    if (field) {
      *out = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(field), SysStringByteLen(field));
      if (!*out)
        return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  GUID m_Guid = GUID_NULL;
  BSTR m_Source = nullptr;
  BSTR m_Description = nullptr;
  BSTR m_HelpFile = nullptr;
  DWORD m_HelpContext = 0;
};

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo **errorInfo) {
  if (!errorInfo)
    return E_INVALIDARG;
  *errorInfo = new (std::nothrow) ErrorObject;
  return *errorInfo ? S_OK : E_OUTOFMEMORY;
}

} // namespace zeb::platform
