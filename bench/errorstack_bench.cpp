// A report and its read-back through the error-stack server (COM objects,
// BSTRs, a SAFEARRAY, debugger lines) against the same job done by a plain
// in-process stack: a mutex over a vector of UTF-16 strings, with the same
// debugger writes and the same joined string at the end.
//
// Each iteration requests a clear, reports `n` messages and reads the stack
// back as one string. The debugger output (the standard error stream) goes to
// /dev/null while the benchmarks run.
#include <ZEBError/ZEBError.h>

#include "platform/Platform.h"
#include "platform/Utf8.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char16_t kMessage[] = u"Datei: <C:\\Projekte\\Menu\\Background.png> ist nicht vorhanden\n";

unsigned short *W(const char16_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<char16_t *>(text));
}

// Silences the debugger channel for the life of the object.
class QuietDebugger {
public:
  QuietDebugger() : m_Saved(dup(2)) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietDebugger() {
    dup2(m_Saved, 2);
    close(m_Saved);
  }

private:
  int m_Saved;
};

void BM_ErrorStack_ReportAndReadBack(benchmark::State &state) {
  zeb::platform::CoInitializeEx(nullptr, zeb::platform::COINIT_MULTITHREADED);
  QuietDebugger quiet;
  const int n = static_cast<int>(state.range(0));
  ATL::CComBSTR text;
  for (auto _ : state) {
    ZEBClearErrorStack();
    for (int i = 0; i < n; ++i)
      ZEBReportError(W(kMessage));
    ZEBGetErrorStackString(text);
    benchmark::DoNotOptimize(text.m_str);
  }
  if (text.Length() != n * (std::size(kMessage) - 1))
    state.SkipWithError("the stack did not read back what was reported");
  zeb::platform::CoUninitialize();
}
BENCHMARK(BM_ErrorStack_ReportAndReadBack)->Arg(1)->Arg(10);

// The peer: what the same work costs without COM. Its debugger writes are
// those of the library's channel: UTF-8 to the standard error stream.
void DebugWrite(const char16_t *text) {
  std::string utf8 = zeb::platform::Utf16ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

class PlainStack {
public:
  void Clear() {
    std::lock_guard lock(m_Lock);
    m_Entries.clear();
  }
  void Push(const char16_t *message) {
    std::lock_guard lock(m_Lock);
    m_Entries.emplace_back(message);
  }
  std::vector<std::u16string> Copy() {
    std::lock_guard lock(m_Lock);
    return m_Entries;
  }

private:
  std::mutex m_Lock;
  std::vector<std::u16string> m_Entries;
};

void BM_PlainStack_ReportAndReadBack(benchmark::State &state) {
  QuietDebugger quiet;
  const int n = static_cast<int>(state.range(0));
  PlainStack stack;
  std::u16string text;
  for (auto _ : state) {
    stack.Clear();
    for (int i = 0; i < n; ++i) {
      DebugWrite(kMessage);
      stack.Push(kMessage);
    }
    std::vector<std::u16string> entries = stack.Copy();
    text.clear();
    for (const std::u16string &entry : entries) {
      std::u16string line = u".\\ZEBError(214): ***  ERRROR STACK: *** " + entry + u" \n";
      DebugWrite(line.c_str());
      text += entry;
    }
    benchmark::DoNotOptimize(text.data());
  }
  if (text.size() != n * (std::size(kMessage) - 1))
    state.SkipWithError("the stack did not read back what was reported");
}
BENCHMARK(BM_PlainStack_ReportAndReadBack)->Arg(1)->Arg(10);

} // namespace
