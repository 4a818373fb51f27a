// The COM class of the error stack: instances that forward to the process's
// stack, and the class object that makes them.
#include "ErrorStack.h"
#include "ErrorStackStore.h"

#include "platform/ComObject.h"

#include <new>

namespace zeb::errorstack {

using namespace platform;

namespace {

class ErrorStackObject final : public ComObject<IErrorStack> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
    if (!object)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IErrorStack) {
      *object = static_cast<IErrorStack *>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE Clear() override {
    ErrorStackStore::Process().Clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Push(IErrorInfo *error) override {
    return ErrorStackStore::Process().Push(error);
  }
  HRESULT STDMETHODCALLTYPE GetErrors(VARIANT *errors) override {
    return ErrorStackStore::Process().GetErrors(errors);
  }
};

// One class object for the life of the library; its references change nothing.
class ErrorStackFactory final : public IClassFactory {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
    if (!object)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory *>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) override {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    auto *instance = new (std::nothrow) ErrorStackObject;
    if (!instance)
      return E_OUTOFMEMORY;
    HRESULT hr = instance->QueryInterface(riid, object);
    instance->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

} // namespace

HRESULT GetClassObject(REFIID riid, void **object) {
  static ErrorStackFactory factory;
  return factory.QueryInterface(riid, object);
}

} // namespace zeb::errorstack
