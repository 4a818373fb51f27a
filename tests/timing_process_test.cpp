// The timers across exit() and fork(), in a child program: exit() while other
// threads time never crashes and the log keeps what was written before it;
// a child forked while other threads time finds a free lock and working
// timers, and no line reaches the log twice; processes appending to the log
// at once never cut into each other's reports or lines.
#include "TimerLogUnits.h"
#include "TimerTesting.h"

#include <set>

namespace {

using namespace timer_testing;

class ProcessRuns : public ::testing::Test {
protected:
  void SetUp() override {
    m_Root = test_platform::MakeScratchFolder("zebtimerprocess");
    fs::create_directories(m_Root / "Tarvo_Temp" / "BurnLogs");
  }
  void TearDown() override { fs::remove_all(m_Root); }

  fs::path Log() const { return m_Root / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log"; }

  // Runs the child program in `mode` with a fresh log; its exit status.
  int Run(const char *mode) {
    fs::remove(Log());
    const std::string command = "TMPDIR='" + m_Root.string() + "' '" + TIMING_PROCESS_CHILD + "' " +
                                mode + " 2>'" + (m_Root / "stderr").string() + "'";
    return std::system(command.c_str());
  }
  // The end of the child's standard error, where a crash or sanitizer report is.
  std::string Errors() const {
    const std::string text = ReadFile(m_Root / "stderr");
    return text.substr(text.size() - std::min<std::size_t>(text.size(), 3000));
  }

  fs::path m_Root;
};

TEST_F(ProcessRuns, ExitWhileOtherThreadsTime) {
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // A crash, a sanitizer report or a hang shows in the exit status.
    ASSERT_EQ(Run("exit"), 0) << Errors();
    // The log holds whole units only, the main thread's last line among them.
    const timer_log::Units units = timer_log::Parse(ReadFile(Log()));
    ASSERT_EQ(units.error, "");
    EXPECT_EQ(std::count(units.lines.begin(), units.lines.end(), "before exit"), 1);
  }
}

TEST_F(ProcessRuns, ForkWhileOtherThreadsTime) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // 3: a child did not finish (it waited for the timers' lock for ever).
    ASSERT_EQ(Run("fork"), 0) << Errors();
    const timer_log::Units units = timer_log::Parse(ReadFile(Log()));
    ASSERT_EQ(units.error, "");
    // Every line once: no text buffered in the parent was written by a child too.
    std::multiset<std::string> lines(units.lines.begin(), units.lines.end());
    for (const std::string &line : lines)
      EXPECT_EQ(lines.count(line), 1u) << line;
    for (const auto &[id, count] : units.idPairs)
      EXPECT_EQ(count, 1) << id;
    // Each child's report, id timer and line.
    for (int child = 0; child < 20; ++child) {
      const std::string name = "child" + std::to_string(child);
      EXPECT_EQ(lines.count(name + " done"), 1u) << name;
      EXPECT_EQ(units.idPairs.count(-1 - child), 1u) << name;
      EXPECT_EQ(std::count_if(units.reports.begin(), units.reports.end(),
                              [&](const timer_log::Report &report) {
                                return report.rows.front().name == name;
                              }),
                1)
          << name;
    }
    EXPECT_EQ(lines.count("parent done"), 1u);
  }
}

TEST_F(ProcessRuns, ProcessesAppendingAtOnceNeverTearAUnit) {
  // Every process that loads the library appends to the one log: each
  // report, id-timer pair and line arrives whole between the others.
  constexpr int kWriters = 24;
  std::string command = "cd '" + m_Root.string() + "' && export TMPDIR='" + m_Root.string() + "'";
  for (int writer = 0; writer < kWriters; ++writer)
    command += " && { '" + std::string(TIMING_PROCESS_CHILD) + "' append w" +
               std::to_string(writer) + " 2>/dev/null & }";
  command += " && wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const timer_log::Units units = timer_log::Parse(ReadFile(Log()));
  ASSERT_EQ(units.error, "");
  ASSERT_EQ(units.reports.size(), kWriters * 40u);
  for (const timer_log::Report &report : units.reports)
    EXPECT_EQ(report.rows.size(), 62u) << report.rows.front().name;
  EXPECT_EQ(units.lines.size(), kWriters * 40u);
  std::set<std::string> lines(units.lines.begin(), units.lines.end());
  for (int writer = 0; writer < kWriters; ++writer)
    EXPECT_EQ(lines.count("w" + std::to_string(writer) + " line 39"), 1u) << writer;
}

} // namespace
