// Timers against spdlog doing the same jobs, in one run:
//   - a nested step timer (open, one step, close) against logging its three
//     rows through a file sink; open and close alone against two rows, one
//     step against one row;
//   - an id-timer start/end pair against a start map plus the two lines
//     through a file sink and a standard-error sink;
//   - writing a 50-row report (log file and debugger, flushed) against the
//     same 50 lines through the same two sinks, and through a file sink alone.
// The process writes its timer log into a scratch TMPDIR and sends the
// debugger channel (standard error) to /dev/null before the first line.
#include <ZEBError/ZEBTimer.h>

#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

char *S(const char *text) { return const_cast<char *>(text); }

struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "zebtimerbench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "Tarvo_Temp" / "BurnLogs");
    setenv("TMPDIR", root.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~Scratch() { fs::remove_all(root); }
  fs::path TimerLog() const { return root / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log"; }
  fs::path PeerLog() const { return root / "peer.log"; }
  // Both logs are appended to, so cutting them back keeps the disk use flat.
  void Truncate() const {
    std::error_code ignored;
    fs::resize_file(TimerLog(), 0, ignored);
    fs::resize_file(PeerLog(), 0, ignored);
  }
} g_Scratch;

std::shared_ptr<spdlog::logger> PeerLogger(bool withStderr) {
  std::vector<spdlog::sink_ptr> sinks{
      std::make_shared<spdlog::sinks::basic_file_sink_mt>(g_Scratch.PeerLog().string())};
  if (withStderr)
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  auto logger = std::make_shared<spdlog::logger>("peer", sinks.begin(), sinks.end());
  logger->set_pattern("%v");
  return logger;
}

// Runs `step` inside an enclosing timer that is closed (writing its report)
// every few thousand steps, outside the measured time, so that the context
// stays small.
template <typename Step> void InsideAnOpenTimer(benchmark::State &state, Step step) {
  constexpr int kBatch = 4096;
  auto outer = std::make_unique<CZEBTimer>(S("Outer"));
  int done = 0;
  for (auto _ : state) {
    step(*outer);
    if (++done == kBatch) {
      state.PauseTiming();
      outer.reset();
      g_Scratch.Truncate();
      outer = std::make_unique<CZEBTimer>(S("Outer"));
      done = 0;
      state.ResumeTiming();
    }
  }
  // The measured loop has ended: the last report is not timed.
  outer.reset();
  g_Scratch.Truncate();
}

void BM_StepTimer_NestedOpenAddEntryClose(benchmark::State &state) {
  InsideAnOpenTimer(state, [](CZEBTimer &) {
    CZEBTimer write(S("Write"));
    write.AddEntry(S("Lead-in"));
  });
}
BENCHMARK(BM_StepTimer_NestedOpenAddEntryClose);

void BM_StepTimer_NestedOpenClose(benchmark::State &state) {
  InsideAnOpenTimer(state, [](CZEBTimer &) { CZEBTimer write(S("Write")); });
}
BENCHMARK(BM_StepTimer_NestedOpenClose);

void BM_StepTimer_AddEntry(benchmark::State &state) {
  InsideAnOpenTimer(state, [](CZEBTimer &outer) { outer.AddEntry(S("Lead-in")); });
}
BENCHMARK(BM_StepTimer_AddEntry);

// The peer of the step-timer operations: their rows logged through a file sink.
void PeerRows(benchmark::State &state, std::initializer_list<const char *> texts) {
  auto logger = PeerLogger(false);
  auto last = Clock::now();
  auto row = [&](const char *text) {
    auto now = Clock::now();
    auto lap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    last = now;
    logger->info("ZEBTIMER {:>5}   {:>5}        Write - {}", "", lap, text);
  };
  int done = 0;
  for (auto _ : state) {
    for (const char *text : texts)
      row(text);
    if (++done == 4096) {
      state.PauseTiming();
      logger->flush();
      g_Scratch.Truncate();
      done = 0;
      state.ResumeTiming();
    }
  }
}

void BM_Peer_Spdlog_NestedThreeRows(benchmark::State &state) {
  PeerRows(state, {"Start", "Lead-in", "End"});
}
BENCHMARK(BM_Peer_Spdlog_NestedThreeRows);

void BM_Peer_Spdlog_NestedTwoRows(benchmark::State &state) { PeerRows(state, {"Start", "End"}); }
BENCHMARK(BM_Peer_Spdlog_NestedTwoRows);

void BM_Peer_Spdlog_OneRow(benchmark::State &state) { PeerRows(state, {"Lead-in"}); }
BENCHMARK(BM_Peer_Spdlog_OneRow);

void BM_IdTimer_StartEnd(benchmark::State &state) {
  int done = 0;
  for (auto _ : state) {
    ZEBIdTimerStart(7, S("Copy disc"));
    ZEIIdTimerEnd(7, S("done"));
    if (++done == 65536) {
      state.PauseTiming();
      g_Scratch.Truncate();
      done = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_IdTimer_StartEnd);

void BM_Peer_Spdlog_IdStartEnd(benchmark::State &state) {
  auto logger = PeerLogger(true);
  std::mutex lock;
  std::map<long, std::pair<std::string, Clock::time_point>> starts;
  int done = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(lock);
      starts.insert_or_assign(7, std::make_pair(std::string("Copy disc"), Clock::now()));
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      auto end = Clock::now();
      auto found = starts.find(7);
      double seconds = std::chrono::duration<double>(end - found->second.second).count();
      logger->info("$$$$ StartTimer: Id:{} {}", 7, found->second.first);
      logger->info("$$$$ EndTimer  : Id:{} {:8.2f} (secs) {}", 7, seconds, "done");
      starts.erase(found);
    }
    if (++done == 65536) {
      state.PauseTiming();
      logger->flush();
      g_Scratch.Truncate();
      done = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Peer_Spdlog_IdStartEnd);

// A report of 50 rows: the outer timer and 16 nested timers with one step each.
constexpr int kNested = 16;
constexpr int kRows = 2 + 3 * kNested;

void BM_StepTimer_Report50Rows(benchmark::State &state) {
  int done = 0;
  for (auto _ : state) {
    {
      CZEBTimer burn(S("Burn"));
      for (int i = 0; i < kNested; ++i) {
        CZEBTimer write(S("Write"));
        write.AddEntry(S("Lead-in"));
      }
    }
    if (++done == 1024) {
      state.PauseTiming();
      g_Scratch.Truncate();
      done = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * (kRows + 3));
}
BENCHMARK(BM_StepTimer_Report50Rows);

void PeerReport(benchmark::State &state, bool withStderr) {
  auto logger = PeerLogger(withStderr);
  int done = 0;
  for (auto _ : state) {
    logger->info("------------ {} {} -----------------", "06/14/10", "14:05:09");
    logger->info("{} {:<5}\t{:<5}\t{}", "ZEBTIMER", "Total", "Lap", "Step");
    logger->info("ZEBTIMER {:>5}   {:>5}    {} - {}", "", "", "Burn", "Start");
    for (int i = 0; i < kNested; ++i) {
      logger->info("ZEBTIMER {:>5}   {:>5}        {} - {}", "", "", "Write", "Start");
      logger->info("ZEBTIMER {:>5}   {:>5}        {} - {}", "", "", "Write", "Lead-in");
      logger->info("ZEBTIMER {:>5}   {:>5}        {} - {}", 0, "", "Write", "End");
    }
    logger->info("ZEBTIMER {:>5}   {:>5}    {} - {}", 0, "", "Burn", "End");
    logger->info("#{} {:10.3f} secs", "ZEBTIMER", 0.0);
    logger->flush();
    if (++done == 1024) {
      state.PauseTiming();
      g_Scratch.Truncate();
      done = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * (kRows + 3));
}

void BM_Peer_Spdlog_Report50Rows(benchmark::State &state) { PeerReport(state, true); }
BENCHMARK(BM_Peer_Spdlog_Report50Rows);

void BM_Peer_Spdlog_Report50Rows_FileOnly(benchmark::State &state) { PeerReport(state, false); }
BENCHMARK(BM_Peer_Spdlog_Report50Rows_FileOnly);

} // namespace
