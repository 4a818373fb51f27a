// The one stack of the process behind every IErrorStack instance.
#pragma once

#include "ErrorStack.h"

#include <deque>
#include <mutex>

namespace zeb::errorstack {

class ErrorStackStore {
public:
  // The process's stack. It is never destroyed: threads may still report
  // while the process exits, and the entries it holds go with the process.
  static ErrorStackStore &Process();

  ErrorStackStore() = default;
  ErrorStackStore(const ErrorStackStore &) = delete;
  ErrorStackStore &operator=(const ErrorStackStore &) = delete;
  ~ErrorStackStore();

  void Clear();
  HRESULT Push(IErrorInfo *error);
  HRESULT GetErrors(VARIANT *errors);

  // Around fork(): the lock is held across the copy, so that the child gets
  // a whole stack and a free lock whatever other threads were doing.
  void BeforeProcessCopy() { m_Lock.lock(); }
  void AfterProcessCopy() { m_Lock.unlock(); }

private:
  std::mutex m_Lock;
  std::deque<IErrorInfo *> m_Entries; // each with a reference of ours
};

} // namespace zeb::errorstack
