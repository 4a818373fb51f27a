// ComPtr: holds one COM interface reference and releases it when it goes, so
// that references are given back also when an exception passes.
#pragma once

#include "Platform.h"

namespace zeb::platform {

template <class T> class ComPtr {
public:
  ComPtr() = default;
  ComPtr(const ComPtr &) = delete;
  ComPtr &operator=(const ComPtr &) = delete;
  ComPtr(ComPtr &&other) noexcept : m_Ptr(other.Detach()) {}
  ComPtr &operator=(ComPtr &&other) noexcept {
    if (this != &other) {
      Reset();
      m_Ptr = other.Detach();
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference that the caller owns.
  static ComPtr Adopt(T *p) {
    ComPtr result;
    result.m_Ptr = p;
    return result;
  }

  T *Get() const { return m_Ptr; }
  T *operator->() const { return m_Ptr; }
  explicit operator bool() const { return m_Ptr != nullptr; }

  // For out parameters: releases what is held and lends the slot.
  T **Receive() {
    Reset();
    return &m_Ptr;
  }
  void **ReceiveVoid() { return reinterpret_cast<void **>(Receive()); }

  T *Detach() {
    T *p = m_Ptr;
    m_Ptr = nullptr;
    return p;
  }
  void Reset() {
    if (T *p = Detach())
      p->Release();
  }

private:
  T *m_Ptr = nullptr;
};

} // namespace zeb::platform
