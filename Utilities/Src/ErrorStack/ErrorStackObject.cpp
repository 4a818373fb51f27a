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
    return QueryInterfaceOf<IClassFactory>(this, riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) override {
    return CreateInstanceWith([]() -> IUnknown * { return new (std::nothrow) ErrorStackObject; },
                              outer, riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

} // namespace

HRESULT GetClassObject(REFIID riid, void **object) {
  static ErrorStackFactory factory;
  return factory.QueryInterface(riid, object);
}

} // namespace zeb::errorstack
