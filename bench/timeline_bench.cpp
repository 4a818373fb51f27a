// zebtimeline on a timer log of 200 MB or more, in one run:
//   - the floor: counting the log's lines with memchr over the same buffer
//     (what `wc -l` does), and `wc -l` itself on the same log in a file;
//   - the reader alone, fed in 1 MiB pieces as it reads a file, from memory
//     and from the file;
//   - the whole conversion to Trace Event Format JSON (reading and writing;
//     the JSON is made but not stored).
// The log is made once: step-timer reports of several shapes and sizes, id
// timers, a not-found line and other components' text, as the library writes them.
#include "TimelineModel.h"
#include "TimelineOutput.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zeb::timeline;

constexpr std::size_t kLogSize = 200u << 20;

// One row as the report writes it; `total` is -1 on rows other than End rows.
void Row(std::string &log, std::int64_t &elapsed, int level, const char *name, const char *text,
         int total, int lap) {
  char row[512];
  int length;
  if (total >= 0)
    length = lap ? std::snprintf(row, sizeof row, "ZEBTIMER %5d   %5d", total, lap)
                 : std::snprintf(row, sizeof row, "ZEBTIMER %5d   %5s", total, " ");
  else
    length = lap ? std::snprintf(row, sizeof row, "ZEBTIMER %5s   %5d", " ", lap)
                 : std::snprintf(row, sizeof row, "ZEBTIMER %5s   %5s", " ", " ");
  for (int i = 0; i < level; ++i)
    length += std::snprintf(row + length, sizeof row - length, "    ");
  length += std::snprintf(row + length, sizeof row - length, "%s - %s\n", name, text);
  log.append(row, static_cast<std::size_t>(length));
  elapsed += lap;
}

// One burn: nested timers, steps and siblings, with times that vary by `n`.
void AppendReport(std::string &log, unsigned n) {
  char line[80];
  std::snprintf(line, sizeof line, "------------ 06/%02u/10 %02u:%02u:%02u -----------------\n",
                1 + n % 28, n / 3600 % 24, n / 60 % 60, n % 60);
  log += line;
  log += "ZEBTIMER Total\tLap  \tStep\n";
  const int a = 100 + static_cast<int>(n % 97), b = 20 + static_cast<int>(n % 13);
  std::int64_t t = 0;
  Row(log, t, 1, "Burn", "Start", -1, 0);
  Row(log, t, 1, "Burn", "Check drive", -1, a);
  Row(log, t, 2, "Prepare", "Start", -1, 0);
  Row(log, t, 2, "Prepare", "Read project", -1, b);
  for (unsigned i = 0; i < 4 + n % 8; ++i)
    Row(log, t, 2, "Prepare", "Build image layout of one title set", -1, b + static_cast<int>(i));
  Row(log, t, 2, "Prepare", "End", 400, 7);
  Row(log, t, 2, "Write", "Start", -1, 0);
  Row(log, t, 2, "Write", "Lead-in", -1, a * 4);
  for (unsigned i = 0; i < 6 + n % 16; ++i) {
    Row(log, t, 3, "Write block", "Start", -1, 1);
    Row(log, t, 3, "Write block", "Data", -1, a * 10);
    Row(log, t, 3, "Write block", "End", a * 10 + 3, 3);
  }
  Row(log, t, 2, "Write", "Lead-out", -1, a * 5);
  Row(log, t, 2, "Write", "End", 30000, 12);
  Row(log, t, 1, "Burn", "Eject", -1, 150);
  Row(log, t, 1, "Burn", "End", static_cast<int>(t + 5), 5);
  std::snprintf(line, sizeof line, "#ZEBTIMER %10.3f secs\n", static_cast<double>(t) * 0.001);
  log += line;
  if (n % 4 == 0) {
    log += "$$$$ StartTimer: Id:7 Copy disc\n$$$$ EndTimer  : Id:7     2.99 (secs) done\n";
    log += "Encoder: 2 passes requested\n";
  }
  if (n % 64 == 0)
    log += "$$$$ Start Timer with Id 8 is not found (Verify)";
}

struct GeneratedLog {
  std::string text;
  fs::path file;
  GeneratedLog() {
    text.reserve(kLogSize + (1u << 20));
    for (unsigned n = 0; text.size() < kLogSize; ++n)
      AppendReport(text, n);
    std::string pattern = (fs::temp_directory_path() / "zebtimeline-bench-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    file = pattern;
    const char *p = text.data();
    std::size_t left = text.size();
    while (left) {
      const ssize_t wrote = write(fd, p, left);
      if (wrote <= 0)
        std::abort();
      p += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    close(fd);
  }
  ~GeneratedLog() { fs::remove(file); }
};

const GeneratedLog &Log() {
  static const GeneratedLog log;
  return log;
}

void ReadInPieces(const std::string &text, Timeline &model) {
  TimerLogReader reader(model, "bench.log");
  constexpr std::size_t kPiece = 1u << 20;
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    reader.Feed(text.data() + at, std::min(kPiece, text.size() - at));
  reader.Finish();
}

void Bytes(benchmark::State &state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log().text.size()));
}

void BM_Floor_CountLinesMemchr(benchmark::State &state) {
  const std::string &text = Log().text;
  for (auto _ : state) {
    std::size_t lines = 0;
    const char *p = text.data(), *end = p + text.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\n', end - p)))) {
      ++lines;
      ++p;
    }
    benchmark::DoNotOptimize(lines);
  }
  Bytes(state);
}

void BM_Floor_WcL_File(benchmark::State &state) {
  const std::string command = "wc -l '" + Log().file.string() + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("wc -l failed");
  Bytes(state);
}

void BM_Read(benchmark::State &state) {
  std::size_t spans = 0;
  for (auto _ : state) {
    Timeline model;
    ReadInPieces(Log().text, model);
    spans = 0;
    for (const Report &report : model.reports)
      spans += report.spans.size();
    benchmark::DoNotOptimize(spans);
    if (model.warningCount)
      state.SkipWithError("the generated log gave warnings");
  }
  state.counters["spans"] = static_cast<double>(spans);
  Bytes(state);
}

void BM_Read_File(benchmark::State &state) {
  for (auto _ : state) {
    Timeline model;
    if (!ReadTimerLog(Log().file.string(), model))
      state.SkipWithError("cannot read the log");
    benchmark::DoNotOptimize(model.reports.size());
  }
  Bytes(state);
}

void BM_ReadAndWriteTraceJson(benchmark::State &state) {
  std::uint64_t json = 0;
  for (auto _ : state) {
    Timeline model;
    ReadInPieces(Log().text, model);
    Output out; // made, then dropped
    WriteTraceJson(model, out);
    out.Flush();
    json = out.Written();
  }
  state.counters["json_MB"] = static_cast<double>(json) / (1 << 20);
  Bytes(state);
}

} // namespace

BENCHMARK(BM_Floor_CountLinesMemchr)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Floor_WcL_File)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read_File)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadAndWriteTraceJson)->Unit(benchmark::kMillisecond)->Iterations(3);
