// COM basics: GUIDs, the status codes the stand-in gives, IUnknown and
// IClassFactory, laid out as COM lays them out (one vtable,
// methods in their documented order).
#pragma once

#include "../Types.h"

#include "../../../include/ZEBError/ZEBBstr.h"

#include <cstring>

// Windows calls interface methods __stdcall; one convention here.
#define STDMETHODCALLTYPE

namespace zeb::platform {

using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using LPVOID = void *;

// Four fields of 4, 2, 2 and 8 bytes make 16 bytes with no padding, the layout COM uses for a
// GUID.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID &;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

// Compares the raw bytes, which is sound only because the struct has no padding bytes.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {};

// Each constant is cast from an unsigned literal whose top bit is set, so it is a negative HRESULT
// and FAILED reports it as a failure.
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FBu);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

// Callers reach these methods through vtable slots, so their order (QueryInterface, AddRef,
// Release) must not change.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Derives from IUnknown so that its two methods take the vtable slots right after the three of
// IUnknown.
struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

} // namespace zeb::platform
