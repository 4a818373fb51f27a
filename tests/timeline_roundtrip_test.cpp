// A round trip: real step and id timers run on the fake clock, the library
// writes the log, and the reader gives back exactly what ran.
#include "TimelineModel.h"
#include "TimerTesting.h"

#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace timer_testing;
using namespace zeb::timeline;

// Gives the same text as the reader test's Describe, but without the ! mark. An unclosed timer
// shows up instead as a warning, which ReadLog fails on.
std::vector<std::string> Describe(const Timeline &model, const Report &report) {
  std::vector<std::string> spans;
  for (const Span &span : report.spans) {
    std::ostringstream out;
    out << span.depth << ' ' << model.Text(span.name);
    if (!span.IsTimer())
      out << " - " << model.Text(span.step);
    out << ' ' << span.start << '+' << span.duration;
    spans.push_back(out.str());
  }
  return spans;
}

Timeline ReadLog(const std::string &log) {
  Timeline model;
  TimerLogReader reader(model, "TarvoTimer.log");
  reader.Feed(log.data(), log.size());
  reader.Finish();
  // Each warning becomes a non-fatal failure with its line, so every round trip must read without
  // one.
  for (const Warning &warning : model.warnings)
    ADD_FAILURE() << warning.line << ": " << warning.message;
  return model;
}

class TimelineRoundTrip : public FakeClockTest {};

TEST_F(TimelineRoundTrip, NestedSiblingsOuterStepsCutRowsAndIdTimers) {
  TimerOutput output;
  const std::string longStep(300, 's');
  {
    // At moves the fake clock: Burn opens at 1000 and closes at 2000, giving 0+1000. Each step
    // runs from the row before it to its own time, as with Prepare's 0+100.
    At(1000);
    CZEBTimer burn(S("Burn"));
    At(1100);
    burn.AddEntry(S("Prepare"));
    {
      CZEBTimer write(S("Write"));
      At(1300);
      write.AddEntry(S("Lead-in"));
      At(1350);
      // On the outer object while Write is open: a step of Write.
      burn.AddEntry(S("outer step"));
      At(1700);
    }
    At(1710);
    {
      CZEBTimer a(S("A"));
      At(1720);
    }
    {
      CZEBTimer b(S("B"));
      At(1790);
      {
        CZEBTimer c(S("C"));
        At(1795);
      }
    }
    At(1800);
    // The writer cuts the 300 characters to 255 together with "Burn - ", leaving 248. The lap runs
    // from the last row, at 1795: 795+5.
    burn.AddEntry(S(longStep.c_str()));
    At(2000);
  }
  // Started with the clock still at 2000 and ended at 3230: 1230 ms.
  ZEBIdTimerStart(7, S("Copy disc"));
  At(3230);
  ZEIIdTimerEnd(7, S("done"));
  PrintTimer(S("component line %d\n"), 5);
  // An end with no started id writes a not-found line, which is read back with found false.
  ZEIIdTimerEnd(8, S("Verify"));
  {
    At(4000);
    CZEBTimer solo(S("Solo"));
    At(4012);
  }

  const Timeline model = ReadLog(output.Log());
  ASSERT_EQ(model.reports.size(), 2u);
  EXPECT_EQ(Describe(model, model.reports[0]),
            (std::vector<std::string>{
                "0 Burn 0+1000",
                "1 Burn - Prepare 0+100",
                "1 Write 100+600",
                "2 Write - Lead-in 100+200",
                "2 Write - outer step 300+50",
                "1 A 710+10",
                "1 B 720+75",
                "2 C 790+5",
                "1 Burn - " + longStep.substr(0, 255 - 7) + " 795+5",
            }));
  // The second report is Solo alone, from 4000 to 4012.
  EXPECT_EQ(Describe(model, model.reports[1]), std::vector<std::string>{"0 Solo 0+12"});
  EXPECT_EQ(model.reports[0].totalLine, 1000);

  ASSERT_EQ(model.idTimers.size(), 2u);
  EXPECT_EQ(model.idTimers[0].id, 7);
  EXPECT_EQ(model.Text(model.idTimers[0].startText), "Copy disc");
  EXPECT_EQ(model.Text(model.idTimers[0].endText), "done");
  EXPECT_EQ(model.idTimers[0].duration, 1230);
  EXPECT_FALSE(model.idTimers[1].found);
  EXPECT_EQ(model.idTimers[1].id, 8);
  EXPECT_EQ(model.Text(model.idTimers[1].endText), "Verify");
  // PrintTimer's text, without its line end, is the only other entry.
  ASSERT_EQ(model.others.size(), 1u);
  EXPECT_EQ(model.others[0].text, "component line 5");
}

// Two threads with timers open at once: a report for each, written by the
// end of each thread's outermost timer.
TEST_F(TimelineRoundTrip, ReportsOfTwoThreads) {
  // The semaphores fix the order: one opens its timer, two runs to its end, then one goes on.
  // Two's outermost timer ends first, so its report comes first. One's step still counts its lap
  // from its own 3000: 0+50.
  TimerOutput output;
  std::binary_semaphore oneOpen{0}, twoDone{0};
  std::thread one([&] {
    At(3000);
    CZEBTimer timer(S("Thread one"));
    oneOpen.release();
    twoDone.acquire();
    At(3050);
    timer.AddEntry(S("after two"));
    At(3060);
  });
  std::thread two([&] {
    oneOpen.acquire();
    At(3010);
    CZEBTimer timer(S("Thread two"));
    {
      CZEBTimer inner(S("Inner"));
      At(3020);
    }
    At(3030);
  });
  two.join();
  twoDone.release();
  one.join();

  const Timeline model = ReadLog(output.Log());
  ASSERT_EQ(model.reports.size(), 2u);
  EXPECT_EQ(Describe(model, model.reports[0]),
            (std::vector<std::string>{"0 Thread two 0+20", "1 Inner 0+10"}));
  EXPECT_EQ(Describe(model, model.reports[1]),
            (std::vector<std::string>{"0 Thread one 0+60", "1 Thread one - after two 0+50"}));
}

} // namespace
