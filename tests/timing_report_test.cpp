// Step timers: the report table to the byte, on the fake clock.
#include "TimerTesting.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace timer_testing;

// Every report opens with these two lines, and each expected text below starts with them, so the
// heading is the same in every run.
const char kHeading[] = "------------ 06/14/10 14:05:09 -----------------\n"
                        "ZEBTIMER Total\tLap  \tStep\n";

// One table case: run opens and closes timers while At moves the clock, and rows is the exact text
// expected after the heading, checked against both the debugger and the log.
struct ReportCase {
  const char *name;
  std::function<void()> run;
  const char *rows; // everything after the heading
};
// Lets googletest show a failing case by its name instead of dumping its bytes.
void PrintTo(const ReportCase &report, std::ostream *out) { *out << report.name; }

const ReportCase kReports[] = {
    {"WorkedExample",
     [] {
       // Burn opens at 100, and its step Prepare at 350 shows a lap of 250. Write opens at 350,
       // its step at 550 shows 200, and its end at 950 shows total 600 and lap 400. Burn ends at
       // 955 with total 855 and lap 5, counted from Write's end, and the last line gives 855 as
       // 0.855 secs.
       At(100);
       CZEBTimer burn(S("Burn"));
       At(350);
       burn.AddEntry(S("Prepare"));
       {
         CZEBTimer write(S("Write"));
         At(550);
         write.AddEntry(S("Lead-in"));
         At(950);
       }
       At(955);
     },
     "ZEBTIMER                  Burn - Start\n"
     "ZEBTIMER           250    Burn - Prepare\n"
     "ZEBTIMER                      Write - Start\n"
     "ZEBTIMER           200        Write - Lead-in\n"
     "ZEBTIMER   600     400        Write - End\n"
     "ZEBTIMER   855       5    Burn - End\n"
     "#ZEBTIMER      0.855 secs\n"},
    {"SingleTimerOfNoTime",
     [] {
       // A zero lap leaves its column blank, but an end row always shows its total, even 0.
       At(40);
       CZEBTimer solo(S("Solo"));
     },
     "ZEBTIMER                  Solo - Start\n"
     "ZEBTIMER     0            Solo - End\n"
     "#ZEBTIMER      0.000 secs\n"},
    {"SingleTimer",
     [] {
       At(1000);
       CZEBTimer solo(S("Solo"));
       At(2234);
     },
     "ZEBTIMER                  Solo - Start\n"
     "ZEBTIMER  1234    1234    Solo - End\n"
     "#ZEBTIMER      1.234 secs\n"},
    {"AcrossTheTickWrap",
     [] {
       // The start tick lies 256 below the 32-bit wrap, and 0x100 minus 0xFFFFFF00 in 32 bits is
       // 0x200, so the elapsed 512 stays right across the wrap.
       At(0xFFFFFF00u);
       CZEBTimer wrap(S("Wrap"));
       At(0x100);
     },
     "ZEBTIMER                  Wrap - Start\n"
     "ZEBTIMER   512     512    Wrap - End\n"
     "#ZEBTIMER      0.512 secs\n"},
    {"SiblingsEachCountFromTheirOwnStart",
     [] {
       // A lap counts from the last row of the whole report. A's start shows 10, counted from
       // Outer's start. B's start shows none, since A ended at 30 and B starts at 30.
       CZEBTimer outer(S("Outer"));
       At(10);
       {
         CZEBTimer first(S("A"));
         At(30);
       }
       {
         CZEBTimer second(S("B"));
         At(100);
       }
     },
     "ZEBTIMER                  Outer - Start\n"
     "ZEBTIMER            10        A - Start\n"
     "ZEBTIMER    20      20        A - End\n"
     "ZEBTIMER                      B - Start\n"
     "ZEBTIMER    70      70        B - End\n"
     "ZEBTIMER   100            Outer - End\n"
     "#ZEBTIMER      0.100 secs\n"},
    {"SiblingsInsideANestedSibling",
     [] {
       CZEBTimer outer(S("Outer"));
       {
         CZEBTimer first(S("A"));
         At(5);
       }
       {
         // C's start lap of 2 counts from B's start at 5 to 7. B's end lap of 11 counts from C's
         // end at 9 to 20, while B's total of 15 counts from B's own start.
         CZEBTimer second(S("B"));
         At(7);
         {
           CZEBTimer inner(S("C"));
           At(9);
         }
         At(20);
       }
     },
     "ZEBTIMER                  Outer - Start\n"
     "ZEBTIMER                      A - Start\n"
     "ZEBTIMER     5       5        A - End\n"
     "ZEBTIMER                      B - Start\n"
     "ZEBTIMER             2            C - Start\n"
     "ZEBTIMER     2       2            C - End\n"
     "ZEBTIMER    15      11        B - End\n"
     "ZEBTIMER    20            Outer - End\n"
     "#ZEBTIMER      0.020 secs\n"},
    {"StepOfTheEnclosingTimerBetweenSiblings",
     [] {
       CZEBTimer outer(S("Outer"));
       {
         CZEBTimer first(S("A"));
         At(3);
       }
       // Outer's step between the siblings is written at 3, so B's start at 4 shows a lap of 1.
       outer.AddEntry(S("between"));
       At(4);
       {
         CZEBTimer second(S("B"));
         At(10);
       }
     },
     "ZEBTIMER                  Outer - Start\n"
     "ZEBTIMER                      A - Start\n"
     "ZEBTIMER     3       3        A - End\n"
     "ZEBTIMER                  Outer - between\n"
     "ZEBTIMER             1        B - Start\n"
     "ZEBTIMER     6       6        B - End\n"
     "ZEBTIMER    10            Outer - End\n"
     "#ZEBTIMER      0.010 secs\n"},
    {"StepNamedEndIsAnEndRowThatClosesNothing",
     [] {
       At(10);
       CZEBTimer timer(S("T"));
       At(25);
       // A step named End is written like an end row, with a total of 15, but the timer stays open
       // and ends again at 40 with total 30.
       timer.AddEntry(S("End"));
       At(40);
     },
     "ZEBTIMER                  T - Start\n"
     "ZEBTIMER    15      15    T - End\n"
     "ZEBTIMER    30      15    T - End\n"
     "#ZEBTIMER      0.030 secs\n"},
    {"NullStepIsNeverAnEndRow",
     [] {
       CZEBTimer timer(S("T"));
       At(2);
       // A null step and an empty step both write nothing after the dash, and neither counts as an
       // end row. The first shows lap 2, the second a blank lap.
       timer.AddEntry(nullptr);
       timer.AddEntry(S(""));
     },
     "ZEBTIMER                  T - Start\n"
     "ZEBTIMER             2    T - \n"
     "ZEBTIMER                  T - \n"
     "ZEBTIMER     2            T - End\n"
     "#ZEBTIMER      0.002 secs\n"},
    {"StepOnTheOuterObjectGoesToTheInnermostTimer",
     [] {
       CZEBTimer outer(S("Outer"));
       CZEBTimer inner(S("Inner"));
       At(3);
       // AddEntry on the outer object still writes under Inner, the innermost open timer, so
       // Outer's own rows hold no step.
       outer.AddEntry(S("step"));
     },
     "ZEBTIMER                  Outer - Start\n"
     "ZEBTIMER                      Inner - Start\n"
     "ZEBTIMER             3        Inner - step\n"
     "ZEBTIMER     3                Inner - End\n"
     "ZEBTIMER     3            Outer - End\n"
     "#ZEBTIMER      0.003 secs\n"},
    {"EnclosingObjectDestroyedFirstClosesTheInnermost",
     [] {
       auto outer = std::make_unique<CZEBTimer>(S("Outer"));
       auto inner = std::make_unique<CZEBTimer>(S("Inner"));
       At(4);
       // Destroying the Outer object at 4 ends Inner, the innermost timer. Destroying the Inner
       // object at 9 then ends Outer, with lap 5.
       outer.reset();
       At(9);
       inner.reset();
     },
     "ZEBTIMER                  Outer - Start\n"
     "ZEBTIMER                      Inner - Start\n"
     "ZEBTIMER     4       4        Inner - End\n"
     "ZEBTIMER     9       5    Outer - End\n"
     "#ZEBTIMER      0.009 secs\n"},
    {"PercentSignsAndANullNameAreWrittenAsTheyAre",
     [] {
       // Names and steps are written literally, never used as format strings. A null name gives an
       // empty name at its indent.
       CZEBTimer timer(S("100%d"));
       timer.AddEntry(S("50% %s done"));
       CZEBTimer unnamed(nullptr);
     },
     "ZEBTIMER                  100%d - Start\n"
     "ZEBTIMER                  100%d - 50% %s done\n"
     "ZEBTIMER                       - Start\n"
     "ZEBTIMER     0                 - End\n"
     "ZEBTIMER     0            100%d - End\n"
     "#ZEBTIMER      0.000 secs\n"},
};

using StepReport = FakeClockTest;

class Report : public FakeClockTest, public ::testing::WithParamInterface<ReportCase> {};

// TimerOutput captures both the debugger text and the log. Each case's run ends its outermost
// timer, so the report is complete before either output is read.
TEST_P(Report, IsWrittenToTheByteToLogAndDebugger) {
  TimerOutput output;
  GetParam().run();
  const std::string expected = std::string(kHeading) + GetParam().rows;
  EXPECT_EQ(output.Debugger(), expected);
  // The report ends with a flush, so the file already holds it.
  EXPECT_EQ(output.Log(), expected);
}

// Each instance takes the name of its case, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Timers, Report, ::testing::ValuesIn(kReports),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StepReport, NothingIsWrittenWhileATimerOfTheContextIsOpen) {
  TimerOutput output;
  {
    CZEBTimer outer(S("Outer"));
    { CZEBTimer inner(S("Inner")); }
    outer.AddEntry(S("step"));
    // The report is held until the outermost timer ends. After Inner has closed and a step has
    // been added, the log is still empty.
    EXPECT_EQ(output.Log(), "");
  }
  EXPECT_NE(output.Debugger().find("Outer - End"), std::string::npos);
}

TEST_F(StepReport, AnOverlongRowIsCutAndRunsIntoTheNext) {
  TimerOutput output;
  const std::string name(100, 'n');
  const std::string text(200, 't');
  {
    CZEBTimer timer(S(name.c_str()));
    timer.AddEntry(S(text.c_str()));
  }
  // The step's own write is cut to 255 characters: its line end is lost.
  const std::string cut = (name + " - " + text).substr(0, 255);
  // The name-and-step part is 100 + 3 + 200 = 303 characters and is cut to 255. Its line end is
  // lost, so the end row follows on the same line.
  const std::string expected = std::string(kHeading) + "ZEBTIMER                  " + name +
                               " - Start\n" + "ZEBTIMER                  " + cut +
                               "ZEBTIMER     0            " + name + " - End\n" +
                               "#ZEBTIMER      0.000 secs\n";
  EXPECT_EQ(output.Debugger(), expected);
  EXPECT_EQ(output.Log(), expected);
}

TEST_F(StepReport, ALaterTimerOfTheSameKeyStartsAFreshContext) {
  TimerOutput output;
  { CZEBTimer first(S("First")); }
  { CZEBTimer second(S("Second")); }
  const std::string debugger = output.Debugger();
  // No First after Second shows the reports stay separate. The heading then appears both at offset
  // 0 and again further on.
  EXPECT_EQ(debugger.find("First", debugger.find("Second")), std::string::npos)
      << "the second report must hold only its own timer";
  EXPECT_EQ(debugger.find(kHeading), 0u);
  EXPECT_NE(debugger.find(kHeading, 1), std::string::npos);
}

} // namespace
