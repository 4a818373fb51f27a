// Many threads at once on everything the library shares between threads:
// message lookups (through the library in the process language, and through
// the locale stand-ins under a different thread locale per thread),
// uncatalogued hexadecimal lookups, ZEBErrStr, step timers on private and
// shared keys, id timers, direct PrintTimer lines, error reports, reads and
// clears of the error stack, the sample error path, and screen-saver and
// sleep holds. Bounded in rounds and in time; run under ThreadSanitizer by the
// tsan preset and under LeakSanitizer by asan. Afterwards the timer log holds
// only whole units, the error stack only whole reports, every timer, id timer
// and system-state counter is back to 0, and the COM stand-in has every
// object, string and array back.
#include "StressSupport.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace {

using namespace stress;
using namespace timer_testing;

constexpr int kThreads = 8;
constexpr int kRounds = 5000;
constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr int kSharedKeys[] = {7001, 7002};

struct Tally {
  int ownReports = 0;
  int idPairs = 0;
  int lines = 0;
  int samples = 0; // runs of foo
  std::string error;
};

void Fail(Tally &tally, const std::string &what) {
  if (tally.error.empty())
    tally.error = what;
}

void Worker(int thread, const Expected &expected, std::chrono::steady_clock::time_point deadline,
            Tally &tally) {
  comtest::ComThread com;
  std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1);
  const std::string me = "w" + std::to_string(thread);
  const std::u16string wideMe(me.begin(), me.end());
  const auto &codes = expected.codes;
  WhiteBoxLocale locale(kThreadLocales[thread % std::size(kThreadLocales)]);
  for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
    const ZEB_ULONG code = codes[random() % codes.size()];
    switch (random() % 11) {
    case 0: // the library's lookup, in the process language
      if (Copy(ZEBGetErrorString(code)) != expected.library.at(code))
        Fail(tally, me + ": wrong message for " + std::to_string(code));
      break;
    case 1: { // an uncatalogued value: its hexadecimal text, in this thread's buffer
      ZEB_ULONG value = 0x80000000u + random() % 0x10000;
      if (Copy(ZEBGetErrorCode(value)) != Hex(value))
        Fail(tally, me + ": wrong hexadecimal text");
      break;
    }
    case 2: // the lookup's conversion under this thread's own locale
      if (locale.Convert(code) != expected.ThreadMessage(locale.lcid, code))
        Fail(tally, me + ": wrong conversion under the thread locale");
      break;
    case 3: { // error texts from a code's message and from a wide format
      ZEBErrStr fromCode(kFileNotFound, W(wideMe.c_str()));
      ZEBErrStr fromFormat(W(u"%s(%d)"), W(wideMe.c_str()), round);
      if (Copy(fromCode) != expected.FileNotFound(wideMe) ||
          Copy(fromFormat) != wideMe + u"(" + Utf16(std::to_string(round)) + u")")
        Fail(tally, me + ": wrong error text");
      break;
    }
    case 4: { // nested private timers, a shared one inside
      CZEBTimer outer(S(me.c_str()));
      outer.AddEntry(S("step"));
      {
        CZEBTimer inner(S(me.c_str()));
        CZEBTimer shared(S(me.c_str()), kSharedKeys[random() % 2]);
        shared.AddEntry(S("shared step"));
        CZEBTimer copy(inner); // closes the innermost open timer of the context too
        copy.AddEntry(nullptr);
      }
      ++tally.ownReports;
      break;
    }
    case 5: { // an id timer of this thread
      const ZEB_LONG id = thread * 100000 + round;
      ZEBIdTimerStart(id, S(me.c_str()));
      ZEIIdTimerEnd(id, S("end"));
      ++tally.idPairs;
      break;
    }
    case 6:
      PrintTimer(S("%s line %d\n"), me.c_str(), round);
      ++tally.lines;
      break;
    case 7: { // a report of this thread
      std::u16string message = wideMe + u" report " + Utf16(std::to_string(round)) + u"\n";
      ZEBReportError(W(message.c_str()));
      break;
    }
    case 8: { // the stack read back holds whole reports only
      ATL::CComBSTR text;
      ZEBGetErrorStackString(text);
      std::string broken = BrokenStackEntry(Utf8(text.m_str));
      if (!broken.empty())
        Fail(tally, me + ": broken error stack entry '" + broken + "'");
      break;
    }
    case 9: // a clear, or the sample error path with its own clear and timers
      if (random() % 2) {
        ZEBClearErrorStack();
      } else {
        foo();
        ++tally.samples;
      }
      break;
    case 10: { // holds on the screen saver or sleep, nested, released in turn
      auto state = random() % 2 ? CZEBSystemState::STATE_SLEEP : CZEBSystemState::STATE_SCREENSAVER;
      CZEBSystemState::Disable(state);
      CZEBSystemState::Disable(state);
      CZEBSystemState::Enable(state);
      CZEBSystemState::Enable(state);
      break;
    }
    }
  }
}

TEST(Stress, ThreadsMixEveryServiceWithoutInterference) {
  const Expected expected = Expected::Compute();
  comtest::ComThread com;
  ResetErrorStack();
  const zeb::platform::ComLiveCounts comBefore = zeb::platform::ComGetLiveCounts();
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
  Tally total;
  for (const Tally &tally : tallies) {
    EXPECT_EQ(tally.error, "");
    total.ownReports += tally.ownReports;
    total.idPairs += tally.idPairs;
    total.lines += tally.lines;
    total.samples += tally.samples;
  }

  const timer_log::Units units = timer_log::Parse(ReadLog(logStart));
  ASSERT_EQ(units.error, "");
  // A thread's own report holds its timers alone, in the order they ran; the
  // shared keys' reports hold timers of any threads.
  int ownReports = 0;
  for (const timer_log::Report &report : units.reports) {
    const std::string &name = report.rows.front().name;
    const std::vector<timer_log::Row> own = {{name, "Start"}, {name, "step"}, {name, "Start"},
                                             {name, ""},      {name, "End"},  {name, "End"}};
    if (report.rows == own) {
      ++ownReports;
      continue;
    }
    for (const timer_log::Row &row : report.rows)
      EXPECT_TRUE(row.name.size() == 2 && row.name[0] == 'w' &&
                  (row.step == "Start" || row.step == "shared step" || row.step == "End"))
          << row.name << " - " << row.step;
  }
  EXPECT_EQ(ownReports, total.ownReports);
  int pairs = 0;
  for (const auto &[id, count] : units.idPairs) {
    EXPECT_EQ(count, 1) << id;
    pairs += count;
  }
  EXPECT_EQ(pairs, total.idPairs);
  EXPECT_EQ(units.notFound, total.samples); // foo ends an id that it never started
  EXPECT_EQ(static_cast<int>(units.lines.size()), total.lines);

  // Nothing is left: each shared key and this thread start afresh, no id
  // timer but foo's is running, no hold is counted, and with the stack back
  // to one entry the COM stand-in has every object, string and array back.
  const std::size_t afterStart = LogSize();
  {
    QuietDebugger quiet;
    for (int key : {kSharedKeys[0], kSharedKeys[1], 0})
      CZEBTimer fresh(S("fresh"), key);
    if (total.samples)
      ZEIIdTimerEnd(123, S("foo's"));
    ZEIIdTimerEnd(0, S("none"));
  }
  const timer_log::Units after = timer_log::Parse(ReadLog(afterStart));
  ASSERT_EQ(after.error, "");
  ASSERT_EQ(after.reports.size(), 3u);
  for (const timer_log::Report &report : after.reports)
    EXPECT_EQ(report.rows, (std::vector<timer_log::Row>{{"fresh", "Start"}, {"fresh", "End"}}));
  EXPECT_EQ(after.idPairs.size(), total.samples ? 1u : 0u);
  EXPECT_EQ(after.notFound, 1);
  EXPECT_EQ(SystemStateCounters(), (std::vector<ZEB_LONG>{0, 0, 0, 0}));
  ResetErrorStack();
  EXPECT_EQ(zeb::platform::ComGetLiveCounts(), comBefore);
}

} // namespace
