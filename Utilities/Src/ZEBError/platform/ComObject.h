// ComObject: the reference counting of a COM object that implements the given
// interfaces. The creator holds the first reference; the last Release deletes
// the object. The derived class answers QueryInterface.
#pragma once

#include "Platform.h"

#include <atomic>

namespace zeb::platform {

template <class... Interfaces> class ComObject : public Interfaces... {
public:
  ComObject() { ComCountObject(1); }
  ComObject(const ComObject &) = delete;
  ComObject &operator=(const ComObject &) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override {
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  virtual ~ComObject() { ComCountObject(-1); }

private:
  std::atomic<ULONG> m_refs{1};
};

} // namespace zeb::platform
