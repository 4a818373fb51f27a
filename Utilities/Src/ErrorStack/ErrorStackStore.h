// The one stack of the process behind every IErrorStack instance.
#pragma once

#include "ErrorStack.h"

#include <deque>
#include <mutex>

namespace zeb::errorstack {

class ErrorStackStore {
public:
  // The process's stack.
  static ErrorStackStore &Process();

  ErrorStackStore() = default;
  ErrorStackStore(const ErrorStackStore &) = delete;
  ErrorStackStore &operator=(const ErrorStackStore &) = delete;
  ~ErrorStackStore();

  void Clear();
  HRESULT Push(IErrorInfo *error);
  HRESULT GetErrors(VARIANT *errors);

private:
  std::mutex m_Lock;
  std::deque<IErrorInfo *> m_Entries; // each with a reference of ours
};

} // namespace zeb::errorstack
