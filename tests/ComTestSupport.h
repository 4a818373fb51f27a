// Test helpers for COM: joining COM, registering fake classes, fake error
// objects and leak checks over the stand-in's live counters.
#pragma once

#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/Platform.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace comtest {

using namespace zeb::platform;

// A 16-bit literal as COM's OLECHAR text (wchar_t on Windows).
inline OLECHAR *Ole(const char16_t *text) {
  return reinterpret_cast<OLECHAR *>(const_cast<char16_t *>(text));
}

#if defined(_WIN32)
// Real COM keeps no count of what it has handed out: the counts read as zero
// and the leak checks hold trivially; string allocations never fail on purpose.
struct ComLiveCounts {
  long objects = 0;
  long strings = 0;
  long arrays = 0;
};
inline ComLiveCounts ComGetLiveCounts() { return {}; }
inline void ComFailStringAllocationsAfter(long) {}
#endif

// Joins COM for the life of the object.
class ComThread {
public:
  explicit ComThread(DWORD model = COINIT_MULTITHREADED) : m_hr(CoInitializeEx(nullptr, model)) {}
  ~ComThread() {
    if (SUCCEEDED(m_hr))
      CoUninitialize();
  }
  ComThread(const ComThread &) = delete;
  ComThread &operator=(const ComThread &) = delete;

private:
  HRESULT m_hr;
};

// A class object that makes instances with `make` (which hands out one
// reference of its own).
class FakeClassFactory final : public ComObject<IClassFactory> {
public:
  explicit FakeClassFactory(std::function<IUnknown *()> make) : m_Make(std::move(make)) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **object) override {
    return CreateInstanceWith(m_Make, outer, riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  std::function<IUnknown *()> m_Make;
};

// Registers a fake class for the life of the object.
class ClassRegistration {
public:
  ClassRegistration(REFCLSID clsid, std::function<IUnknown *()> make,
                    DWORD context = CLSCTX_INPROC_SERVER) {
    ComPtr<FakeClassFactory> factory =
        ComPtr<FakeClassFactory>::Adopt(new FakeClassFactory(std::move(make)));
    EXPECT_EQ(CoRegisterClassObject(clsid, factory.Get(), context, REGCLS_MULTIPLEUSE, &m_Cookie),
              S_OK);
  }
  ~ClassRegistration() { EXPECT_EQ(CoRevokeClassObject(m_Cookie), S_OK); }
  ClassRegistration(const ClassRegistration &) = delete;
  ClassRegistration &operator=(const ClassRegistration &) = delete;

private:
  DWORD m_Cookie = 0;
};

// A plain object that answers nothing but IUnknown.
class PlainObject final : public ComObject<IUnknown> {};

// An error object whose GetDescription gives `result` and, when it
// succeeds, a copy of `description` (null stays null).
class ScriptedErrorInfo final : public ComObject<IErrorInfo> {
public:
  ScriptedErrorInfo(HRESULT result, const char16_t *description)
      : m_Result(result), m_Description(description) {}
  HRESULT STDMETHODCALLTYPE GetGUID(GUID *guid) override {
    *guid = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR *out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR *out) override {
    *out = SUCCEEDED(m_Result) ? SysAllocString(Ole(m_Description)) : nullptr;
    return m_Result;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR *out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD *out) override {
    *out = 0;
    return S_OK;
  }

private:
  HRESULT m_Result;
  const char16_t *m_Description;
};

// An error object made by CreateErrorInfo with `description`.
inline ComPtr<IErrorInfo> MakeErrorInfo(const char16_t *description) {
  ComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(create.Receive()), S_OK);
  create->SetDescription(Ole(description));
  ComPtr<IErrorInfo> info;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid()), S_OK);
  return info;
}

// The description of an error object as UTF-8; "<null>" for none.
inline std::string DescriptionOf(IUnknown *element) {
  if (!element)
    return "<no element>";
  ComPtr<IErrorInfo> info;
  if (FAILED(element->QueryInterface(IID_IErrorInfo, info.ReceiveVoid())))
    return "<no IErrorInfo>";
  BSTR description = nullptr;
  info->GetDescription(&description);
  std::string text = description ? U8(description) : "<null>";
  SysFreeString(description);
  return text;
}

// Checks at the end of each test that the stand-in has everything back that
// it handed out during the test.
class LeakCheckedTest : public ::testing::Test {
protected:
  void SetUp() override { m_Before = ComGetLiveCounts(); }
  void TearDown() override {
    ComFailStringAllocationsAfter(-1);
    ComLiveCounts after = ComGetLiveCounts();
    EXPECT_EQ(after.objects, m_Before.objects) << "COM objects leaked";
    EXPECT_EQ(after.strings, m_Before.strings) << "BSTRs leaked";
    EXPECT_EQ(after.arrays, m_Before.arrays) << "SAFEARRAYs leaked";
  }

private:
  ComLiveCounts m_Before{};
};

} // namespace comtest
