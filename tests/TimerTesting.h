// Test helpers for the timers: a fake clock, the timer log folder of the test
// process, and the capture of both output channels.
#pragma once

#include <ZEBError/ZEBTimer.h>

#include "TestPlatform.h"
#include "timing/TimerClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace timer_testing {

namespace fs = std::filesystem;

// The fake clock: every tick read returns g_Now.
inline std::atomic<std::uint32_t> g_Now{0};
inline ZEB_ULONG FakeTick() { return g_Now.load(); }
inline void FakeStamp(char *date, char *time) {
  std::strcpy(date, "06/14/10");
  std::strcpy(time, "14:05:09");
}
inline void At(std::uint32_t tick) { g_Now = tick; }

// The log is a text file: on Windows its line ends are CR LF on disk and are
// read back as "\n" here.
inline std::string ReadFile(const fs::path &path) {
#if defined(_WIN32)
  std::ifstream in(path);
#else
  std::ifstream in(path, std::ios::binary);
#endif
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh TMPDIR holding Tarvo_Temp/BurnLogs, set before the first line of the
// process is written, so that this process's timer log is open in it.
class LogFolder : public ::testing::Environment {
public:
  static fs::path LogPath() { return Root() / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log"; }
  void SetUp() override {
    fs::create_directories(Root() / "Tarvo_Temp" / "BurnLogs");
    test_platform::SetTemporaryFolder(Root().string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
  }

private:
  static const fs::path &Root() {
    static const fs::path root = test_platform::MakeScratchFolder("zebtimer");
    return root;
  }
};

// Every timer test program writes its log into a folder of its own.
inline ::testing::Environment *const g_LogFolder =
    ::testing::AddGlobalTestEnvironment(new LogFolder);

// Captures what the timers write to the debugger (standard error) and to the
// log file from construction on. The log grows only when the stream is
// flushed (at the end of a step-timer report).
class TimerOutput {
public:
  TimerOutput() : m_LogStart(LogSize()) {}
  std::string Debugger() { return m_Debugger.Take(); }
  std::string Log() const { return ReadFile(LogFolder::LogPath()).substr(m_LogStart); }

private:
  static std::size_t LogSize() { return ReadFile(LogFolder::LogPath()).size(); }
  std::size_t m_LogStart;
  test_platform::DebuggerCapture m_Debugger;
};

// Tests that run on the fake clock.
class FakeClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    At(0);
    ZEBInternal_SetTimerClock(FakeTick, FakeStamp);
  }
  void TearDown() override { ZEBInternal_SetTimerClock(nullptr, nullptr); }
};

// The interface takes narrow text as char*; it never writes to it.
inline char *S(const char *text) { return const_cast<char *>(text); }

} // namespace timer_testing
