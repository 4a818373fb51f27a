// The two class-library types of the error-stack exports: CComBSTR, the owning
// wrapper of one BSTR, and CAtlException, the exception that carries an
// HRESULT. Our own, header-only, on every platform. Compiles as C++11.
#ifndef ZEBERROR_ZEBATL_H
#define ZEBERROR_ZEBATL_H

#include <ZEBError/ZEBBstr.h>

#include <cstdlib>

namespace ATL {

#if !defined(_WIN32)
using zeb::platform::BSTR;
using zeb::platform::HRESULT;
using zeb::platform::LPCSTR;
using zeb::platform::OLECHAR;
using zeb::platform::SysAllocString;
using zeb::platform::SysAllocStringByteLen;
using zeb::platform::SysAllocStringLen;
using zeb::platform::SysFreeString;
using zeb::platform::SysStringByteLen;
using zeb::platform::SysStringLen;
using zeb::platform::UINT;
#endif

// A failure carried by its HRESULT.
class CAtlException {
public:
  CAtlException() : m_hr(static_cast<HRESULT>(0x80004005u)) {}
  CAtlException(HRESULT hr) : m_hr(hr) {}
  operator HRESULT() const { return m_hr; }

  HRESULT m_hr;
};

// Throws CAtlException(hr). In a unit built without exceptions
// (-fno-exceptions) there is nothing to throw, and the process ends instead.
[[noreturn]] inline void AtlThrow(HRESULT hr) {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
  throw CAtlException(hr);
#else
  static_cast<void>(hr);
  std::abort();
#endif
}

// Owns one BSTR (or null). Copies are new BSTRs of the same byte length and
// bytes; a copy that cannot be allocated throws CAtlException(E_OUTOFMEMORY).
class CComBSTR {
public:
  CComBSTR() : m_str(nullptr) {}
  // A copy of `text` up to its first zero unit; null stays null.
  CComBSTR(const OLECHAR *text) : m_str(SysAllocString(text)) {
    if (!m_str && text)
      ThrowOutOfMemory();
  }
  // `length` units of `text` (zero units when `text` is null).
  CComBSTR(UINT length, const OLECHAR *text) : m_str(SysAllocStringLen(text, length)) {
    if (!m_str)
      ThrowOutOfMemory();
  }
  CComBSTR(const CComBSTR &other) : m_str(other.Copy()) {
    if (!m_str && other.m_str)
      ThrowOutOfMemory();
  }
  CComBSTR(CComBSTR &&other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR &operator=(const CComBSTR &other) {
    if (this != &other) {
      CComBSTR copy(other);
      Swap(copy);
    }
    return *this;
  }
  CComBSTR &operator=(CComBSTR &&other) noexcept {
    Swap(other);
    return *this;
  }
  CComBSTR &operator=(const OLECHAR *text) {
    CComBSTR copy(text);
    Swap(copy);
    return *this;
  }

  operator BSTR() const { return m_str; }
  // The address of the held BSTR, for calls that hand out a new one; the
  // held BSTR should be null then, or it is overwritten without being freed.
  BSTR *operator&() { return &m_str; }
  bool operator!() const { return m_str == nullptr; }

  UINT Length() const { return SysStringLen(m_str); }
  UINT ByteLength() const { return SysStringByteLen(m_str); }
  // A new BSTR with the same bytes, owned by the caller; null for null or
  // when memory runs out.
  BSTR Copy() const {
    if (!m_str)
      return nullptr;
    return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_str), SysStringByteLen(m_str));
  }
  // Frees the held BSTR and takes ownership of `text`.
  void Attach(BSTR text) {
    if (text != m_str) {
      SysFreeString(m_str);
      m_str = text;
    }
  }
  // Gives up ownership: the caller frees the returned BSTR.
  BSTR Detach() {
    BSTR text = m_str;
    m_str = nullptr;
    return text;
  }
  void Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
  }
  void Swap(CComBSTR &other) {
    BSTR text = m_str;
    m_str = other.m_str;
    other.m_str = text;
  }

  BSTR m_str;

private:
  [[noreturn]] static void ThrowOutOfMemory() { AtlThrow(static_cast<HRESULT>(0x8007000Eu)); }
};

} // namespace ATL

#endif
