// A fake error-stack server for the client's tests: it records the calls it
// gets, keeps a stack of its own, and can be told to answer GetErrors with
// whatever a faulty server might give.
#pragma once

#include "ComTestSupport.h"

#include "ErrorStack/IErrorStack.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace comtest {

using zeb::CLSID_ErrorStack;
using zeb::IErrorStack;
using zeb::IID_IErrorStack;

struct FakeStackState {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> calls; // "Clear", "Push:<description>"
  std::vector<ComPtr<IErrorInfo>> entries;
  // When set, answers GetErrors instead of the stack.
  std::function<HRESULT(VARIANT *)> getErrors;
  // When set, runs at the start of Clear, outside the lock.
  std::function<void()> onClear;

  std::vector<std::string> Calls() {
    std::lock_guard guard(lock);
    return calls;
  }
};

class FakeErrorStack final : public ComObject<IErrorStack> {
public:
  explicit FakeErrorStack(std::shared_ptr<FakeStackState> state) : m_State(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE Clear() override {
    if (m_State->onClear)
      m_State->onClear();
    std::vector<ComPtr<IErrorInfo>> dropped;
    {
      std::lock_guard guard(m_State->lock);
      m_State->calls.push_back("Clear");
      dropped.swap(m_State->entries);
    }
    m_State->changed.notify_all();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Push(IErrorInfo *error) override {
    std::string description = DescriptionOf(error);
    {
      std::lock_guard guard(m_State->lock);
      m_State->calls.push_back("Push:" + description);
      error->AddRef();
      m_State->entries.push_back(ComPtr<IErrorInfo>::Adopt(error));
    }
    m_State->changed.notify_all();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetErrors(VARIANT *errors) override {
    if (m_State->getErrors)
      return m_State->getErrors(errors);
    std::lock_guard guard(m_State->lock);
    errors->vt = VT_ARRAY | VT_UNKNOWN;
    errors->parray = SafeArrayCreateVector(VT_UNKNOWN, 0, m_State->entries.size());
    for (LONG i = 0; i < static_cast<LONG>(m_State->entries.size()); ++i)
      SafeArrayPutElement(errors->parray, &i, m_State->entries[i].Get());
    return S_OK;
  }

private:
  std::shared_ptr<FakeStackState> m_State;
};

// A FakeErrorStack registered as the error-stack server while it lives.
class FakeServer {
public:
  FakeServer()
      : state(std::make_shared<FakeStackState>()),
        m_Registration(CLSID_ErrorStack,
                       [s = state]() -> IUnknown * { return new FakeErrorStack(s); }) {}

  std::shared_ptr<FakeStackState> state;

private:
  ClassRegistration m_Registration;
};

// A one-dimensional array of `elements` (each may be null) from `lower`.
inline SAFEARRAY *MakeArray(VARTYPE type, LONG lower, const std::vector<IUnknown *> &elements) {
  SAFEARRAY *array = SafeArrayCreateVector(type, lower, elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    LONG index = lower + static_cast<LONG>(i);
    SafeArrayPutElement(array, &index, elements[i]);
  }
  return array;
}

} // namespace comtest
