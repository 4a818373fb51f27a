// The library's debugger output, as a test sees it.
//
// Linux: the platform layer writes it to the standard error stream.
// Windows: OutputDebugStringA/W raise a debug-print exception for an attached
// debugger (0x40010006 with narrow text; 0x4001000A with wide text, which
// newer Windows raises first). A vectored handler, installed once for the
// process, takes the text while a capture runs and ends the exception, as a
// debugger would. Narrow text is kept byte for byte, wide text as UTF-8.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <mutex>
#include <string>

#include "platform/Utf8.h"

namespace debug_output {

struct State {
  std::mutex lock;
  std::string text;
  int captures = 0;
};

inline State &Shared() {
  static State state;
  return state;
}

inline LONG CALLBACK Handler(EXCEPTION_POINTERS *info) {
  const EXCEPTION_RECORD *record = info->ExceptionRecord;
  const bool narrow = record->ExceptionCode == 0x40010006;
  const bool wide = record->ExceptionCode == 0x4001000A;
  if ((!narrow && !wide) || record->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  State &state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.captures == 0)
    return EXCEPTION_CONTINUE_SEARCH;
  if (narrow)
    state.text += reinterpret_cast<const char *>(record->ExceptionInformation[1]);
  else
    state.text += zeb::platform::Utf16ToUtf8(
        reinterpret_cast<const wchar_t *>(record->ExceptionInformation[1]));
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Captures the debugger output of every thread of the process from
// construction until Take().
class Capture {
public:
  Capture() {
    static PVOID installed = AddVectoredExceptionHandler(1, Handler);
    (void)installed;
    State &state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.captures++ == 0)
      state.text.clear();
  }
  ~Capture() { Take(); }
  std::string Take() {
    State &state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!m_Taken) {
      m_Taken = true;
      m_Text = state.text;
      if (--state.captures == 0)
        state.text.clear();
    }
    return m_Text;
  }

private:
  bool m_Taken = false;
  std::string m_Text;
};

} // namespace debug_output

#endif
