// What the tests need of the operating system, on Linux and on Windows: a
// scratch folder, the temporary folder the library is to use, the calling
// thread's id and the capture of the debugger output.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DebugOutput.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace test_platform {

namespace fs = std::filesystem;

// A new, empty folder under the system's temporary folder.
inline fs::path MakeScratchFolder(const std::string &prefix) {
#if defined(_WIN32)
  static std::atomic<unsigned> serial{0};
  for (;;) {
    fs::path folder = fs::temp_directory_path() /
                      (prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount()) + "-" + std::to_string(serial++));
    if (fs::create_directory(folder))
      return folder;
  }
#else
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return fs::path(mkdtemp(pattern.data()));
#endif
}

// The temporary folder of this process (and of the processes it starts), as
// the library asks for it: TMPDIR on Linux, TMP on Windows. An empty text
// unsets it.
inline void SetTemporaryFolder(const std::string &folder) {
#if defined(_WIN32)
  SetEnvironmentVariableA("TMP", folder.empty() ? nullptr : folder.c_str());
#else
  if (folder.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", folder.c_str(), 1);
#endif
}

inline unsigned long CurrentThreadId() {
#if defined(_WIN32)
  return GetCurrentThreadId();
#else
  return static_cast<unsigned long>(gettid());
#endif
}

// Captures the library's debugger output from construction until Take().
class DebuggerCapture {
public:
  DebuggerCapture() {
#if !defined(_WIN32)
    ::testing::internal::CaptureStderr();
#endif
  }
  ~DebuggerCapture() { Take(); }
  std::string Take() {
    if (!m_Taken) {
      m_Taken = true;
#if defined(_WIN32)
      m_Text = m_Capture.Take();
#else
      m_Text = ::testing::internal::GetCapturedStderr();
#endif
    }
    return m_Text;
  }

private:
#if defined(_WIN32)
  debug_output::Capture m_Capture;
#endif
  bool m_Taken = false;
  std::string m_Text;
};

// One capture at a time, started and taken like GoogleTest's CaptureStderr.
inline std::unique_ptr<DebuggerCapture> &CurrentCapture() {
  static std::unique_ptr<DebuggerCapture> capture;
  return capture;
}
inline void CaptureDebugger() { CurrentCapture() = std::make_unique<DebuggerCapture>(); }
inline std::string GetCapturedDebugger() {
  std::unique_ptr<DebuggerCapture> capture = std::move(CurrentCapture());
  return capture ? capture->Take() : std::string();
}

} // namespace test_platform
