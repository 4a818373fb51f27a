// Id timers and PrintTimer: the lines they write to the log and the debugger.
#include "TimerTesting.h"

#include <functional>

namespace {

using namespace timer_testing;

// Ends of the log stream come with a step-timer report; this one adds the
// smallest report to what is checked.
void FlushThroughAReport() { CZEBTimer flush(S("flush")); }

// One parameterized case: `name` labels the test instance, `run` makes the calls under test, and
// `lines` is the text that must open the debugger output once the flush report has followed.
struct LinesCase {
  const char *name;
  std::function<void()> run;
  const char *lines;
};
// Lets gtest show a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const LinesCase &lines, std::ostream *out) { *out << lines.name; }

const LinesCase kIdTimers[] = {
    {"StartThenEnd",
     [] {
       // The two values differ by 987 and the end line shows 0.99 seconds, the difference in
       // thousandths rounded to two places.
       At(5000);
       ZEBIdTimerStart(7, S("Copy disc"));
       At(5987);
       ZEIIdTimerEnd(7, S("done"));
     },
     "$$$$ StartTimer: Id:7 Copy disc\n"
     "$$$$ EndTimer  : Id:7     0.99 (secs) done\n"},
    {"EndWithoutStartHasNoLineEnd",
     [] {
       // With no matching start the message ends without a line end, so the next PrintTimer text
       // continues the same line.
       ZEIIdTimerEnd(8, S("Verify"));
       PrintTimer(S("next\n"));
     },
     "$$$$ Start Timer with Id 8 is not found (Verify)next\n"},
    {"RestartReplacesTextAndTick",
     [] {
       ZEBIdTimerStart(3, S("first"));
       At(1000);
       // Starting id 3 again replaces its text and start: only "second" appears, and the end at
       // 3500 measures from 1000, giving 2.50. That end removes the id, so the next end finds
       // nothing.
       ZEBIdTimerStart(3, S("second"));
       At(3500);
       ZEIIdTimerEnd(3, S("end"));
       ZEIIdTimerEnd(3, S("again"));
     },
     "$$$$ StartTimer: Id:3 second\n"
     "$$$$ EndTimer  : Id:3     2.50 (secs) end\n"
     "$$$$ Start Timer with Id 3 is not found (again)"},
    {"NullTextsAndANegativeId",
     [] {
       // A null text prints as nothing, leaving the trailing space after the id; the negative id
       // keeps its sign, and 10 ticks print as 0.01.
       ZEBIdTimerStart(-12, nullptr);
       At(10);
       ZEIIdTimerEnd(-12, nullptr);
     },
     "$$$$ StartTimer: Id:-12 \n"
     "$$$$ EndTimer  : Id:-12     0.01 (secs) \n"},
    {"ShortIntervalAcrossTheTickWrap",
     [] {
       // The end value is below the start: the start lies 1000 below 2^32, so the unsigned
       // difference wraps to 1500 and prints 1.50.
       At(0xFFFFFC18u);
       ZEBIdTimerStart(1, S("wrap"));
       At(500);
       ZEIIdTimerEnd(1, S("end"));
     },
     "$$$$ StartTimer: Id:1 wrap\n"
     "$$$$ EndTimer  : Id:1     1.50 (secs) end\n"},
    {"IntervalOfTwoToTheThirtyOneIsNegative",
     [] {
       ZEBIdTimerStart(2, S("long"));
       // A difference of exactly 2^31 is read as signed, -2147483648 thousandths, which rounds to
       // -2147483.65.
       At(0x80000000u);
       ZEIIdTimerEnd(2, S("end"));
     },
     "$$$$ StartTimer: Id:2 long\n"
     "$$$$ EndTimer  : Id:2 -2147483.65 (secs) end\n"},
    {"EndRoundsHalvesAwayFromZero",
     [] {
       ZEBIdTimerStart(4, S("quick"));
       // 125 thousandths lies exactly halfway between 0.12 and 0.13 and prints as 0.13.
       At(125);
       ZEIIdTimerEnd(4, S("end"));
     },
     "$$$$ StartTimer: Id:4 quick\n"
     "$$$$ EndTimer  : Id:4     0.13 (secs) end\n"},
    {"IdsAreProcessWide",
     [] {
       ZEBIdTimerStart(11, S("here"));
       // An id started on this thread is still found when ended on another; no ticks pass in
       // between, so the interval is 0.00.
       std::thread([] { ZEIIdTimerEnd(11, S("there")); }).join();
     },
     "$$$$ StartTimer: Id:11 here\n"
     "$$$$ EndTimer  : Id:11     0.00 (secs) there\n"},
};

const LinesCase kPrintTimer[] = {
    {"NoSeparatorBetweenCalls",
     [] {
       // Consecutive calls are written back to back; PrintTimer adds no line end of its own.
       PrintTimer(S("a"));
       PrintTimer(S("%s\n"), "b");
     },
     "ab\n"},
    {"PercentSignsInArgumentsPassThrough", [] { PrintTimer(S("%s|%d\n"), "50% %s %d", 7); },
     "50% %s %d|7\n"},
    // The Windows runtime's rules on every platform: halves rounded away
    // from zero, three exponent digits, I64, 16-bit strings for %S and %ls.
    {"FormatsLikeTheWindowsRuntime",
     [] {
       // For example 2.25 in %5.1f becomes "  2.3", and 1e-5 in %g becomes 1e-005.
       PrintTimer(S("[%-4s|%5.1f|%x|%e|%g|%I64d|%S|%ls|%hs]\n"), "ab", 2.25, 255u, 1.0, 1e-5, -1ll,
                  u"wide\u00e9", u"ls", "hs");
     },
     "[ab  |  2.3|ff|1.000000e+000|1e-005|-1|wide\xe9|ls|hs]\n"},
};

// Each instance runs one case from kIdTimers or kPrintTimer on top of FakeClockTest.
class IdTimerLines : public FakeClockTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(IdTimerLines, ReachTheDebuggerAndTheLog) {
  TimerOutput output;
  GetParam().run();
  // Not flushed: the lines wait in the stream until a report ends.
  EXPECT_EQ(output.Log(), "");
  // The report that follows pushes the waiting lines out to both the debugger and the log.
  FlushThroughAReport();
  const std::string debugger = output.Debugger();
  // Only the prefix is compared, since the flush report's own lines come after the case's lines.
  EXPECT_EQ(debugger.substr(0, std::strlen(GetParam().lines)), GetParam().lines);
  // The log must hold exactly what the debugger received, the report included.
  EXPECT_EQ(output.Log(), debugger);
}

// The name generator gives each instance its case's `name` instead of an index.
INSTANTIATE_TEST_SUITE_P(IdTimers, IdTimerLines, ::testing::ValuesIn(kIdTimers),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(PrintTimer, IdTimerLines, ::testing::ValuesIn(kPrintTimer),
                         [](const auto &info) { return std::string(info.param.name); });

using PrintTimerText = FakeClockTest;

TEST_F(PrintTimerText, IsCutToTwoHundredFiftyFiveCharacters) {
  const std::string fits(255, 'x');
  // Each text is `length` characters, the last a line end. For 256 that is 255 x's and '\n': the
  // cut keeps the x's and drops the line end, so the '|' joins them; 254 and 255 fit whole.
  for (std::size_t length : {254u, 255u, 256u, 300u, 5000u}) {
    TimerOutput output;
    const std::string text = std::string(length - 1, 'x') + "\n";
    PrintTimer(S("%s"), text.c_str());
    PrintTimer(S("|"));
    FlushThroughAReport();
    const std::string expected = (length <= 255 ? text : fits) + "|";
    // One character past the expected text is compared too, so it must be '-' and nothing may sit
    // between the '|' and it.
    EXPECT_EQ(output.Debugger().substr(0, expected.size() + 1), expected + "-") << length;
    EXPECT_EQ(output.Log(), output.Debugger()) << length;
  }
}

// Each listed format gets a pointer to an int; 77 must survive, and because the output must then
// begin with "end\n", none of these calls wrote any text.
TEST_F(PrintTimerText, NInEveryFormIsRefusedAndWritesNothing) {
  const char *const formats[] = {
#define WRITE_THROUGH_FORMAT(text) text,
#include "data/format_write_through.inc"
#undef WRITE_THROUGH_FORMAT
  };
  TimerOutput output;
  for (const char *format : formats) {
    int target = 77;
    PrintTimer(S(format), &target);
    EXPECT_EQ(target, 77) << format << " wrote through its argument";
  }
  PrintTimer(S("end\n"));
  FlushThroughAReport();
  EXPECT_EQ(output.Debugger().substr(0, 4), "end\n");
}

TEST_F(PrintTimerText, ANullFormatWritesNothing) {
  TimerOutput output;
  // Only the debugger is checked; with no flush report its output must stay empty.
  PrintTimer(nullptr);
  EXPECT_EQ(output.Debugger(), "");
}

} // namespace
