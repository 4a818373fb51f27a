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
  ComPtr(ComPtr &&other) noexcept : m_p(other.Detach()) {}
  ComPtr &operator=(ComPtr &&other) noexcept {
    if (this != &other) {
      Reset();
      m_p = other.Detach();
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference that the caller owns.
  static ComPtr Adopt(T *p) {
    ComPtr result;
    result.m_p = p;
    return result;
  }

  T *Get() const { return m_p; }
  T *operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  // For out parameters: releases what is held and lends the slot.
  T **Receive() {
    Reset();
    return &m_p;
  }
  void **ReceiveVoid() { return reinterpret_cast<void **>(Receive()); }

  T *Detach() {
    T *p = m_p;
    m_p = nullptr;
    return p;
  }
  void Reset() {
    if (T *p = Detach())
      p->Release();
  }

private:
  T *m_p = nullptr;
};

} // namespace zeb::platform
