// Eight threads at once on step timers, id timers and PrintTimer: every
// report and every id-timer pair comes out whole, in the log as on the
// debugger. Run under ThreadSanitizer by the tsan preset.
#include "TimerTesting.h"

#include <regex>
#include <thread>
#include <vector>

namespace {

using namespace timer_testing;

constexpr int kThreads = 8;
constexpr int kRounds = 60;

void Hammer(int thread) {
  const std::string me = "t" + std::to_string(thread);
  for (int round = 0; round < kRounds; ++round) {
    const int id = thread * 1000 + round;
    ZEBIdTimerStart(id, S(me.c_str()));
    {
      CZEBTimer outer(S(me.c_str()));
      outer.AddEntry(S("step"));
      {
        CZEBTimer inner(S("inner"));
        // A context shared by every thread.
        CZEBTimer shared(S("shared"), 424242);
        shared.AddEntry(S(me.c_str()));
      }
      PrintTimer(S("direct %s %d\n"), me.c_str(), round);
    }
    ZEIIdTimerEnd(id, S(me.c_str()));
  }
}

// Walks the output unit by unit: a report from heading to total line, a pair
// of id-timer lines, or one direct line. Anything else is interleaving.
struct Units {
  int reports = 0, pairs = 0, direct = 0;
  std::string error;
};

Units Parse(const std::string &text) {
  static const std::regex kRow("ZEBTIMER [ 0-9-]{13}(    )+[^\n]* - [^\n]*");
  static const std::regex kTotal("#ZEBTIMER +[0-9.]+ secs");
  static const std::regex kStart("\\$\\$\\$\\$ StartTimer: Id:([0-9]+) t[0-7]");
  static const std::regex kEnd("\\$\\$\\$\\$ EndTimer  : Id:([0-9]+) +[0-9.-]+ \\(secs\\) t[0-7]");
  static const std::regex kDirect("direct t[0-7] [0-9]+");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  Units units;
  std::smatch start, end;
  for (std::size_t i = 0; i < lines.size() && units.error.empty(); ++i) {
    const std::string &line = lines[i];
    if (line.rfind("------------ ", 0) == 0) {
      if (i + 1 >= lines.size() || lines[i + 1] != "ZEBTIMER Total\tLap  \tStep")
        units.error = "heading without column line at " + std::to_string(i);
      for (i += 2; i < lines.size() && std::regex_match(lines[i], kRow); ++i) {
      }
      if (i >= lines.size() || !std::regex_match(lines[i], kTotal))
        units.error = "report broken at line " + std::to_string(i);
      ++units.reports;
    } else if (std::regex_match(line, start, kStart)) {
      if (i + 1 >= lines.size() || !std::regex_match(lines[i + 1], end, kEnd) || start[1] != end[1])
        units.error = "id-timer pair broken at line " + std::to_string(i);
      ++i;
      ++units.pairs;
    } else if (std::regex_match(line, kDirect)) {
      ++units.direct;
    } else {
      units.error = "stray line " + std::to_string(i) + ": " + line;
    }
  }
  return units;
}

TEST(TimerThreads, EightThreadsNeverInterleaveTheirOutput) {
  TimerOutput output;
  {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
      threads.emplace_back(Hammer, thread);
    for (auto &thread : threads)
      thread.join();
    // One last report flushes the stream.
    CZEBTimer flush(S("flush"));
  }
  const std::string debugger = output.Debugger();
  const Units units = Parse(debugger);
  EXPECT_EQ(units.error, "");
  // Each round ends one report per thread; the shared context ends a report
  // whenever no thread has it open; plus the final one.
  EXPECT_GE(units.reports, kThreads * kRounds + 2);
  EXPECT_LE(units.reports, kThreads * kRounds * 2 + 1);
  EXPECT_EQ(units.pairs, kThreads * kRounds);
  EXPECT_EQ(units.direct, kThreads * kRounds);
  EXPECT_EQ(output.Log(), debugger);
}

} // namespace
