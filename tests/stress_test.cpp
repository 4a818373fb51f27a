// Many threads at once on everything the library shares between threads:
// message lookups (through the library in the process language, and through
// the locale stand-ins under a different thread locale per thread),
// uncatalogued hexadecimal lookups, step timers on private and shared keys,
// id timers and direct PrintTimer lines. Bounded in rounds and in time; run
// under ThreadSanitizer by the tsan preset and under LeakSanitizer by asan.
// Afterwards the timer log holds only whole units, every timer and id timer
// is gone, and every lookup gave its own text.
#include "StressSupport.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace {

using namespace stress;
using namespace timer_testing;

constexpr int kThreads = 8;
constexpr int kRounds = 2000;
constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr int kSharedKeys[] = {7001, 7002};

struct Tally {
  int privateReports = 0;
  int idPairs = 0;
  int lines = 0;
  std::string error;
};

void Fail(Tally &tally, const std::string &what) {
  if (tally.error.empty())
    tally.error = what;
}

void Worker(int thread, const Expected &expected, std::chrono::steady_clock::time_point deadline,
            Tally &tally) {
  std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1);
  const std::string me = "w" + std::to_string(thread);
  const auto &codes = expected.codes;
  WhiteBoxLocale locale(kThreadLocales[thread % std::size(kThreadLocales)]);
  for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
    const ZEB_ULONG code = codes[random() % codes.size()];
    switch (random() % 6) {
    case 0: { // the library's lookup, in the process language
      if (Copy(ZEBGetErrorString(code)) != expected.library.at(code))
        Fail(tally, me + ": wrong message for " + std::to_string(code));
      break;
    }
    case 1: { // an uncatalogued value: its hexadecimal text, in this thread's buffer
      ZEB_ULONG value = 0x80000000u + random() % 0x10000;
      if (Copy(ZEBGetErrorCode(value)) != Hex(value))
        Fail(tally, me + ": wrong hexadecimal text");
      break;
    }
    case 2: { // the lookup's conversion under this thread's own locale
      if (locale.Convert(code) != expected.ThreadMessage(locale.lcid, code))
        Fail(tally, me + ": wrong conversion under the thread locale");
      break;
    }
    case 3: { // nested private timers, a shared one inside
      CZEBTimer outer(S(me.c_str()));
      outer.AddEntry(S("step"));
      {
        CZEBTimer inner(S(me.c_str()));
        CZEBTimer shared(S(me.c_str()), kSharedKeys[random() % 2]);
        shared.AddEntry(S("shared step"));
        CZEBTimer copy(inner); // closes the innermost open timer of the context too
        copy.AddEntry(nullptr);
      }
      ++tally.privateReports;
      break;
    }
    case 4: { // an id timer of this thread
      const ZEB_LONG id = thread * 100000 + round;
      ZEBIdTimerStart(id, S(me.c_str()));
      ZEIIdTimerEnd(id, S("end"));
      ++tally.idPairs;
      break;
    }
    case 5:
      PrintTimer(S("%s line %d\n"), me.c_str(), round);
      ++tally.lines;
      break;
    }
  }
}

TEST(Stress, ThreadsMixEveryServiceWithoutInterference) {
  const Expected expected = Expected::Compute();
  const std::size_t logStart = LogSize();
  std::vector<Tally> tallies(kThreads);
  {
    QuietDebugger quiet;
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
      threads.emplace_back(Worker, thread, std::cref(expected), deadline,
                           std::ref(tallies[thread]));
    for (auto &thread : threads)
      thread.join();
  }
  for (const Tally &tally : tallies)
    EXPECT_EQ(tally.error, "");

  const timer_log::Units units = timer_log::Parse(ReadLog(logStart));
  ASSERT_EQ(units.error, "");
  int privateReports = 0, idPairs = 0, lines = 0;
  for (const Tally &tally : tallies) {
    privateReports += tally.privateReports;
    idPairs += tally.idPairs;
    lines += tally.lines;
  }
  // A thread's own report holds its timers alone, in the order they ran;
  // the shared keys' reports hold timers of any threads.
  int ownReports = 0;
  for (const timer_log::Report &report : units.reports) {
    const std::string &name = report.rows.front().name;
    const std::vector<timer_log::Row> own = {{name, "Start"}, {name, "step"}, {name, "Start"},
                                             {name, ""},      {name, "End"},  {name, "End"}};
    if (report.rows == own)
      ++ownReports;
    else
      for (const timer_log::Row &row : report.rows)
        EXPECT_TRUE(row.name.size() == 2 && row.name[0] == 'w' &&
                    (row.step == "Start" || row.step == "shared step" || row.step == "End"))
            << row.name << " - " << row.step;
  }
  EXPECT_EQ(ownReports, privateReports);
  EXPECT_GE(static_cast<int>(units.reports.size()), privateReports + (privateReports ? 1 : 0));
  int pairs = 0;
  for (const auto &[id, count] : units.idPairs) {
    EXPECT_EQ(count, 1) << id;
    pairs += count;
  }
  EXPECT_EQ(pairs, idPairs);
  EXPECT_EQ(static_cast<int>(units.lines.size()), lines);

  // Nothing is left open: each shared key and this thread start afresh, and
  // no id timer is still running.
  const std::size_t afterStart = LogSize();
  for (int key : {kSharedKeys[0], kSharedKeys[1], 0}) {
    QuietDebugger quiet;
    CZEBTimer fresh(S("fresh"), key);
  }
  {
    QuietDebugger quiet;
    ZEIIdTimerEnd(0, S("none"));
  }
  const timer_log::Units after = timer_log::Parse(ReadLog(afterStart));
  ASSERT_EQ(after.error, "");
  ASSERT_EQ(after.reports.size(), 3u);
  for (const timer_log::Report &report : after.reports)
    EXPECT_EQ(report.rows, (std::vector<timer_log::Row>{{"fresh", "Start"}, {"fresh", "End"}}));
  EXPECT_EQ(after.lines,
            (std::vector<std::string>{"$$$$ Start Timer with Id 0 is not found (none)"}));
}

} // namespace
