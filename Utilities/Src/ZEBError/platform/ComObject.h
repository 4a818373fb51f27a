// ComObject: a COM object that implements the given interfaces, with its
// QueryInterface and reference counting written once. The creator holds the
// first reference; the last Release deletes the object.
#pragma once

#include "Platform.h"

#include <atomic>
#include <tuple>

namespace zeb::platform {

// The interface identifier of interface I. An interface that an object built
// here implements names its own identifier with a specialisation.
template <class I> const IID &IidOf();
template <> inline const IID &IidOf<IUnknown>() { return IID_IUnknown; }
template <> inline const IID &IidOf<IClassFactory>() { return IID_IClassFactory; }
template <> inline const IID &IidOf<IErrorInfo>() { return IID_IErrorInfo; }
template <> inline const IID &IidOf<ICreateErrorInfo>() { return IID_ICreateErrorInfo; }

// QueryInterface of `self`, which implements Interfaces (each derived from
// IUnknown alone). IID_IUnknown gives the first interface, so that the object
// has one identity whichever interface is asked. A found interface is handed
// out with a reference; otherwise the out pointer is null.
template <class... Interfaces, class Object>
HRESULT QueryInterfaceOf(Object *self, REFIID riid, void **object) {
  if (!object)
    return E_POINTER;
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  void *found = nullptr;
  if (IsEqualGUID(riid, IID_IUnknown))
    found = static_cast<First *>(self);
  else
    ((found = !found && IsEqualGUID(riid, IidOf<Interfaces>()) ? static_cast<Interfaces *>(self)
                                                               : found),
     ...);
  *object = found;
  if (!found)
    return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

// IClassFactory::CreateInstance over `make`, which gives a new object holding
// one reference of its own, or null when memory runs out. Aggregation is not
// offered; the out pointer is null on every failure.
template <class Make>
HRESULT CreateInstanceWith(Make &&make, IUnknown *outer, REFIID riid, void **object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (outer)
    return CLASS_E_NOAGGREGATION;
  IUnknown *made = make();
  if (!made)
    return E_OUTOFMEMORY;
  HRESULT hr = made->QueryInterface(riid, object);
  made->Release();
  return hr;
}

template <class... Interfaces> class ComObject : public Interfaces... {
public:
  ComObject() { ComCountObject(1); }
  ComObject(const ComObject &) = delete;
  ComObject &operator=(const ComObject &) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
    return QueryInterfaceOf<Interfaces...>(this, riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return m_Refs.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = m_Refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  virtual ~ComObject() { ComCountObject(-1); }

private:
  std::atomic<ULONG> m_Refs{1};
};

} // namespace zeb::platform
