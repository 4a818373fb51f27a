// The timer log reader: reports to spans, id timers, other text, and what it
// makes of broken logs.
#include "TimelineModel.h"
#include "TimelineOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zeb::timeline;

// A span as text: "depth name[ - step] start+duration", with "!" for a
// timer closed without its End row.
std::string Describe(const Timeline &model, const Span &span) {
  // Builds the text in one stream. Name and step are handles that only model.Text turns back into
  // strings, so a span must be described with the model it came from.
  std::ostringstream out;
  out << span.depth << ' ' << model.Text(span.name);
  // Only step rows get " - step". A timer's own span shows its name alone, as in "0 Burn 0+855"
  // against "1 Burn - Prepare 0+250".
  if (!span.IsTimer())
    out << " - " << model.Text(span.step);
  out << ' ' << span.start << '+' << span.duration;
  // Only the kUnclosed bit shows in the text. Other flags, such as kCutText, leave it unchanged
  // and are checked on the span itself.
  if (span.flags & kUnclosed)
    out << '!';
  return out.str();
}

// An index past the last report gives an empty list rather than a failure, so a log with no report
// compares equal to {}, as in IdTimerLinesApart.
std::vector<std::string> Spans(const Timeline &model, std::size_t report = 0) {
  std::vector<std::string> spans;
  if (report >= model.reports.size())
    return spans;
  for (const Span &span : model.reports[report].spans)
    spans.push_back(Describe(model, span));
  return spans;
}

// Each warning reads "line: message", so expectations pin both the text and the log line the
// reader tied it to.
std::vector<std::string> Warnings(const Timeline &model) {
  std::vector<std::string> warnings;
  for (const Warning &warning : model.warnings)
    warnings.push_back(std::to_string(warning.line) + ": " + warning.message);
  return warnings;
}

// Reads `log` fed in pieces of `piece` bytes (0: all at once).
Timeline Read(const std::string &log, std::size_t piece = 0) {
  Timeline model;
  TimerLogReader reader(model, "test.log");
  // Piece 0 becomes one byte more than the log, so the loop makes a single Feed of the whole log.
  // An empty log makes no Feed at all, and only Finish runs.
  if (piece == 0)
    piece = log.size() + 1;
  // The last piece is whatever is left: 20 bytes in pieces of 7 go in as 7, 7 and 6. Pieces of 1
  // split every row and every CR LF pair across Feed calls, so the reader must carry a part line
  // from one call to the next.
  for (std::size_t at = 0; at < log.size(); at += piece)
    reader.Feed(log.data() + at, std::min(piece, log.size() - at));
  // Finish comes after the last piece so the reader can act on what it still holds, such as the
  // last row without a line end in TruncatedInsideARow.
  reader.Finish();
  return model;
}

// Every LF becomes lineEnd and all other bytes are copied, so passing CR LF turns the LF report
// into its CR LF form.
std::string WithLineEnds(const std::string &log, const char *lineEnd) {
  std::string out;
  for (char c : log) {
    if (c == '\n')
      out += lineEnd;
    else
      out += c;
  }
  return out;
}

// Step rows give their Lap, the time since the row before, and End rows also give the Total since
// their timer's Start. A nested timer is indented four more. Traced: Prepare runs 0+250, Write
// opens at 250, Lead-in runs 250+200, and Write's Total 600 ends it at 850. Burn's last lap of 5
// brings it to 855, which the total line's 0.855 secs repeats.
const char kWorkedReport[] = "------------ 06/14/10 14:05:09 -----------------\n"
                             "ZEBTIMER Total\tLap  \tStep\n"
                             "ZEBTIMER                  Burn - Start\n"
                             "ZEBTIMER           250    Burn - Prepare\n"
                             "ZEBTIMER                      Write - Start\n"
                             "ZEBTIMER           200        Write - Lead-in\n"
                             "ZEBTIMER   600     400        Write - End\n"
                             "ZEBTIMER   855       5    Burn - End\n"
                             "#ZEBTIMER      0.855 secs\n";

// Spans come in the order their rows open them. A timer's span sits at its Start row, ahead of its
// steps, and End rows add none.
const std::vector<std::string> kWorkedSpans = {
    "0 Burn 0+855",
    "1 Burn - Prepare 0+250",
    "1 Write 250+600",
    "2 Write - Lead-in 250+200",
};

// In LF and CR LF, in pieces of any size, and after a UTF-8 byte order mark.
TEST(TimelineReader, WorkedReportInEveryLineEndAndPiece) {
  // Two line ends by four piece sizes by two marks: all sixteen reads must give the same report.
  for (const char *lineEnd : {"\n", "\r\n"}) {
    for (std::size_t piece : {0, 1, 7, 64}) {
      for (const char *mark : {"", "\xEF\xBB\xBF"}) {
        // Names the combination in any failure message, since the sixteen runs share one set of
        // checks.
        SCOPED_TRACE(std::string(lineEnd == std::string("\n") ? "LF" : "CR LF") + " pieces of " +
                     std::to_string(piece) + (*mark ? " with BOM" : ""));
        // mark is a C string, so the std::string from WithLineEnds is what makes this + a
        // concatenation.
        const Timeline model = Read(mark + WithLineEnds(kWorkedReport, lineEnd), piece);
        EXPECT_EQ(Warnings(model), std::vector<std::string>{});
        // ASSERT stops the run before reports[0] is read from an empty list.
        ASSERT_EQ(model.reports.size(), 1u);
        const Report &report = model.reports[0];
        EXPECT_EQ(Spans(model), kWorkedSpans);
        EXPECT_EQ(report.date, "06/14/10");
        EXPECT_EQ(report.time, "14:05:09");
        EXPECT_EQ(report.anchor, 1276524309); // 2010-06-14 14:05:09
        // duration comes from the rows (Burn's 855 ms). totalLine comes from the total line's
        // 0.855 secs, in ms. TotalLineDisagrees shows the warning when the two differ.
        EXPECT_EQ(report.duration, 855);
        EXPECT_EQ(report.totalLine, 855);
        EXPECT_EQ(report.line, 1u);
        EXPECT_EQ(report.spans[3].line, 6u);
        // Parents are indices into spans: Lead-in's parent 2 is Write, and Write's parent 0 is
        // Burn.
        EXPECT_EQ(report.spans[3].parent, 2);
        EXPECT_EQ(report.spans[2].parent, 0);
      }
    }
  }
}

TEST(TimelineReader, IdTimersOtherTextAndSeveralReports) {
  const std::string log = std::string(kWorkedReport) +
                          "Component text\n"
                          "$$$$ StartTimer: Id:7 Copy disc\n"
                          "$$$$ EndTimer  : Id:7     0.99 (secs) done\n"
                          "$$$$ StartTimer: Id:-3 \n"
                          "$$$$ EndTimer  : Id:-3    -0.05 (secs) \n"
                          // No line end: the next report's heading continues the line.
                          "$$$$ Start Timer with Id 8 is not found (Verify (b))"
                          "------------ 06/14/10 14:06:00 -----------------\n"
                          "ZEBTIMER Total\tLap  \tStep\n"
                          "ZEBTIMER                  Solo - Start\n"
                          "ZEBTIMER 123456   123456    Solo - End\n"
                          "#ZEBTIMER    123.456 secs\n"
                          "$$$$ Start Timer with Id 9 is not found (x)and more text\n";
  // Fed whole: the piece sizes are already covered by the worked report test.
  const Timeline model = Read(log);
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  ASSERT_EQ(model.reports.size(), 2u);
  EXPECT_EQ(Spans(model, 1), std::vector<std::string>{"0 Solo 0+123456"});
  // A report starts at its heading's line, here 15, even though that line begins with the
  // not-found text.
  EXPECT_EQ(model.reports[1].line, 15u);
  // Two started-and-ended pairs and two not-found lines each give an id timer, in log order.
  ASSERT_EQ(model.idTimers.size(), 4u);
  const IdTimer &copy = model.idTimers[0];
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(model.Text(copy.startText), "Copy disc");
  EXPECT_EQ(model.Text(copy.endText), "done");
  // 0.99 secs is read as 990 ms. Likewise the negative -0.05 below gives -50, kept as it is.
  EXPECT_EQ(copy.duration, 990);
  // An id timer's line is that of its end line, 12, not its start line, 11.
  EXPECT_EQ(copy.line, 12u);
  // The id timer belongs to the report before it, here the first one.
  EXPECT_EQ(copy.report, 0);
  EXPECT_EQ(model.idTimers[1].id, -3);
  EXPECT_EQ(model.idTimers[1].duration, -50);
  // A start line with only a space after the id gives empty start text.
  EXPECT_EQ(model.Text(model.idTimers[1].startText), "");
  const IdTimer &missing = model.idTimers[2];
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.id, 8);
  // The text is what lies inside the outer parentheses, with the inner pair included.
  EXPECT_EQ(model.Text(missing.endText), "Verify (b)");
  EXPECT_EQ(missing.line, 15u);
  // The text ends at its closing parenthesis. What follows on the line becomes other text, the
  // second entry below.
  EXPECT_EQ(model.Text(model.idTimers[3].endText), "x");
  ASSERT_EQ(model.others.size(), 2u);
  EXPECT_EQ(model.others[0].line, 10u);
  // Other text is kept without its line end.
  EXPECT_EQ(model.others[0].text, "Component text");
  EXPECT_EQ(model.others[1].line, 20u);
  EXPECT_EQ(model.others[1].text, "and more text");
}

// The report shapes whose spans follow only from the level rule.
struct ShapeCase {
  const char *name;
  const char *rows;
  std::vector<std::string> spans;
};
// Lets gtest name a failing case by its name alone instead of printing the struct's bytes.
void PrintTo(const ShapeCase &shape, std::ostream *out) { *out << shape.name; }

class TimelineShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every case gets the same heading, so its rows must carry their own total line.
TEST_P(TimelineShapes, Spans) {
  const std::string log = std::string("------------ 06/14/10 14:05:09 -----------------\n"
                                      "ZEBTIMER Total\tLap  \tStep\n") +
                          GetParam().rows;
  const Timeline model = Read(log);
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  EXPECT_EQ(Spans(model), GetParam().spans);
}

// Siblings: A's Start row lap of 10 opens it at 10, and its Total of 20 ends it at 30, where B
// opens and runs 70 up to Outer's 100. In both End cases, T's first End row turns out to be a step
// named End and only the later one closes T, even with a nested timer between them: N starts at
// 5+1=6. Outer's step row while Inner is open is read as Inner's step, 4+3. Inner ends at 4+5=9,
// and Outer - after runs 9+6 up to 16. A row of only ZEBTIMER and spaces gives neither span nor
// warning.
INSTANTIATE_TEST_SUITE_P(
    Reports, TimelineShapes,
    ::testing::Values(ShapeCase{"Siblings",
                                "ZEBTIMER                  Outer - Start\n"
                                "ZEBTIMER            10        A - Start\n"
                                "ZEBTIMER    20      20        A - End\n"
                                "ZEBTIMER                      B - Start\n"
                                "ZEBTIMER    70      70        B - End\n"
                                "ZEBTIMER   100            Outer - End\n"
                                "#ZEBTIMER      0.100 secs\n",
                                {"0 Outer 0+100", "1 A 10+20", "1 B 30+70"}},
                      ShapeCase{"StepNamedEndClosesNothing",
                                "ZEBTIMER                  T - Start\n"
                                "ZEBTIMER    15      15    T - End\n"
                                "ZEBTIMER    30      15    T - End\n"
                                "#ZEBTIMER      0.030 secs\n",
                                {"0 T 0+30", "1 T - End 0+15"}},
                      ShapeCase{"StepNamedEndBeforeANestedTimer",
                                "ZEBTIMER                  T - Start\n"
                                "ZEBTIMER     5       5    T - End\n"
                                "ZEBTIMER             1        N - Start\n"
                                "ZEBTIMER     2       2        N - End\n"
                                "ZEBTIMER     8            T - End\n"
                                "#ZEBTIMER      0.008 secs\n",
                                {"0 T 0+8", "1 T - End 0+5", "1 N 6+2"}},
                      ShapeCase{"StepOfTheOuterTimerWhileANestedOneIsOpen",
                                // Shown under the nested timer's name: it is that timer's step.
                                "ZEBTIMER                  Outer - Start\n"
                                "ZEBTIMER             4        Inner - Start\n"
                                "ZEBTIMER             3        Inner - outer's step\n"
                                "ZEBTIMER     5       2        Inner - End\n"
                                "ZEBTIMER             6    Outer - after\n"
                                "ZEBTIMER    16       1    Outer - End\n"
                                "#ZEBTIMER      0.016 secs\n",
                                {"0 Outer 0+16", "1 Inner 4+5", "2 Inner - outer's step 4+3",
                                 "1 Outer - after 9+6"}},
                      ShapeCase{"NamesAndStepsWithDashesAndPercents",
                                "ZEBTIMER                  a - b - Start\n"
                                "ZEBTIMER             1    a - b - 100% - done\n"
                                "ZEBTIMER             \n"
                                "ZEBTIMER     2       1    a - b - End\n"
                                "#ZEBTIMER      0.002 secs\n",
                                {"0 a - b 0+2", "1 a - b - 100% - done 0+1"}}));

// A step too long for one PrintTimer call is cut at 255 characters and loses
// its line end: the next row continues its line.
TEST(TimelineReader, CutRowsContinueOnTheirLine) {
  const std::string longText(300, 'x');
  // "Burn - " is 7 characters, so the cut step keeps 248 of the 300 x's, which spans[1] below
  // expects.
  const std::string cutStep = ("Burn - " + longText).substr(0, 255);
  // Longer than 255, so each nested row here carries only the first 255 N's and no " - " part at
  // all.
  const std::string longName(260, 'N');
  const std::string log = "------------ 06/14/10 14:05:09 -----------------\n"
                          "ZEBTIMER Total\tLap  \tStep\n"
                          "ZEBTIMER                  Burn - Start\n"
                          "ZEBTIMER            12    " +
                          cutStep + "ZEBTIMER                      " + longName.substr(0, 255) +
                          "ZEBTIMER             3        " + longName.substr(0, 255) +
                          "ZEBTIMER     7       4        " + longName.substr(0, 255) +
                          "ZEBTIMER    30      11    Burn - End\n"
                          "#ZEBTIMER      0.030 secs\n";
  const Timeline model = Read(log);
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  ASSERT_EQ(model.reports.size(), 1u);
  const std::vector<Span> &spans = model.reports[0].spans;
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(model.Text(spans[1].step), longText.substr(0, 255 - 7));
  EXPECT_TRUE(spans[1].flags & kCutText);
  EXPECT_EQ(spans[1].line, 4u);
  EXPECT_EQ(model.Text(spans[2].name), longName.substr(0, 255));
  // The nested timer opens at 12, the end of the cut step's lap.
  EXPECT_EQ(spans[2].start, 12);
  // The cut "End" row of the nested timer is told by its column: its timer
  // ends at the row after its last step.
  EXPECT_EQ(Describe(model, spans[3]).substr(0, 2), "2 ");
  // The nested step takes its row's lap, 3.
  EXPECT_EQ(spans[3].duration, 3);
  // The nested timer's Total of 7 ends it at 12+7=19. Burn's lap of 11 then brings Burn to 30,
  // matching its Total.
  EXPECT_EQ(spans[0].duration, 30);
}

// log is a std::string, so cases can be built with + from kHeading and kWorkedReport.
struct BrokenCase {
  const char *name;
  std::string log;
  std::vector<std::string> warnings;
  std::vector<std::string> spans; // of the first report
};
// Names a failing case the same way as for ShapeCase.
void PrintTo(const BrokenCase &broken, std::ostream *out) { *out << broken.name; }

class TimelineBrokenLogs : public ::testing::TestWithParam<BrokenCase> {};

// Each broken log must give exactly its warnings, in order, and still the listed spans of its
// first report.
TEST_P(TimelineBrokenLogs, WarnWithLinesAndKeepTheRest) {
  const Timeline model = Read(GetParam().log);
  EXPECT_EQ(Warnings(model), GetParam().warnings);
  EXPECT_EQ(Spans(model), GetParam().spans);
}

const std::string kHeading = "------------ 06/14/10 14:05:09 -----------------\n"
                             "ZEBTIMER Total\tLap  \tStep\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, TimelineBrokenLogs,
    ::testing::Values(BrokenCase{"TruncatedInsideARow",
                                 kHeading + "ZEBTIMER                  Burn - Start\n"
                                            "ZEBTIMER            40    Burn - Prepare\n"
                                            "ZEBTIMER                      Write - Start\n"
                                            "ZEBTIMER           200        Wri",
                                 {"6: row of timer Wri while Write is open",
                                  "1: report ends without its total line (the log ends)",
                                  "5: timer Write has no End row", "3: timer Burn has no End row"},
                                 {"0 Burn 0+240!", "1 Burn - Prepare 0+40", "1 Write 40+200!",
                                  "2 Write -  40+200"}},
                      BrokenCase{"RowsWithoutAHeading",
                                 "ZEBTIMER           250    Burn - Prepare\n"
                                 "ZEBTIMER   855       5    Burn - End\n"
                                 "#ZEBTIMER      0.855 secs\n" +
                                     std::string(kWorkedReport),
                                 {"1: 2 report rows without a heading skipped",
                                  "3: total line without a report skipped"},
                                 kWorkedSpans},
                      BrokenCase{"UnbalancedEnd",
                                 kHeading + "ZEBTIMER                  A - Start\n"
                                            "ZEBTIMER     5       5    A - End\n"
                                            "ZEBTIMER     6       1    A - End\n"
                                            "ZEBTIMER     7       1    A - End\n"
                                            "#ZEBTIMER      0.007 secs\n",
                                 {},
                                 {"0 A 0+7", "1 A - End 0+5", "1 A - End 5+1"}},
                      BrokenCase{"EndOfATimerThatIsNotOpen",
                                 kHeading + "ZEBTIMER                  A - Start\n"
                                            "ZEBTIMER     5       5    A - End\n"
                                            "ZEBTIMER     6       1        B - End\n"
                                            "#ZEBTIMER      0.006 secs\n",
                                 {"5: report row at a level with no open timer skipped"},
                                 {"0 A 0+5"}},
                      BrokenCase{"BinaryGarbageBetweenReports",
                                 std::string("\x01\x02\xff\x00garbage\n\x7f\x80\n", 15) +
                                     kWorkedReport + "ZEBTIMER \x01\x02\n",
                                 {"1: binary data skipped (to line 2)", "12: binary data skipped"},
                                 kWorkedSpans},
                      BrokenCase{
                          "NewHeadingInsideAReport",
                          kHeading + "ZEBTIMER                  A - Start\n" + kWorkedReport,
                          {"1: report ends without its total line", "3: timer A has no End row"},
                          {"0 A 0+0!"}},
                      BrokenCase{"TotalLineDisagrees",
                                 kHeading + "ZEBTIMER                  A - Start\n"
                                            "ZEBTIMER     5       5    A - End\n"
                                            "#ZEBTIMER      9.000 secs\n",
                                 {"1: report's total line gives 9000 ms, its rows 5 ms"},
                                 {"0 A 0+5"}},
                      BrokenCase{"IdTimerLinesApart",
                                 "$$$$ StartTimer: Id:1 a\n"
                                 "other\n"
                                 "$$$$ EndTimer  : Id:2     1.00 (secs) b\n",
                                 {"1: start of id timer 1 without its end line",
                                  "3: end of id timer 2 without its start line"},
                                 {}}));

// Numbers the writer cannot print (it writes signed 32-bit ones) and a report
// that runs for more than 10^12 ms are skipped, so that no time of the model
// or of the trace leaves 64 bits.
TEST(TimelineReader, TimesBeyondTheWritersAreSkipped) {
  std::string log = kHeading + "ZEBTIMER         2147483648    A - too long\n"
                               "ZEBTIMER                  A - Start\n"
                               "ZEBTIMER -2147483649       1    A - End\n";
  for (int i = 0; i < 501; ++i)
    log += "ZEBTIMER         1999999999    A - step\n";
  // "one more" starts at 999999999500, and A's End lap of 5 ends A at 999999999506 although its
  // Total says 5, as the total-line warning reports. Id 2147483648 is outside 32 bits, and both
  // its lines go without a warning. Id 3's 2147484 secs is 2147484000 ms, past the 32-bit limit,
  // so its end is dropped and its start is warned. Id 4's 2147483640 ms fits.
  log += "ZEBTIMER             1    A - one more\n"
         "ZEBTIMER     5       5    A - End\n"
         "#ZEBTIMER      0.005 secs\n"
         "$$$$ StartTimer: Id:2147483648 a\n"
         "$$$$ EndTimer  : Id:2147483648     1.00 (secs) b\n"
         "$$$$ StartTimer: Id:3 c\n"
         "$$$$ EndTimer  : Id:3  2147484.00 (secs) d\n"
         "$$$$ StartTimer: Id:4 e\n"
         "$$$$ EndTimer  : Id:4  2147483.64 (secs) f\n";
  const Timeline model = Read(log);
  const std::vector<std::string> expected = {
      "3: report row with a time outside 32 bits skipped",
      "5: report row with a time outside 32 bits skipped",
      "506: report row more than 1000000000000 ms from its report's first row skipped",
      "1: report's total line gives 5 ms, its rows 999999999506 ms",
      "512: start of id timer 3 without its end line"};
  EXPECT_EQ(Warnings(model), expected);
  ASSERT_EQ(model.reports.size(), 1u);
  const std::vector<Span> &spans = model.reports[0].spans;
  // A and its 501 kept steps: 500 of the long laps plus "one more".
  ASSERT_EQ(spans.size(), 502u);
  EXPECT_EQ(Describe(model, spans[0]), "0 A 0+999999999506");
  EXPECT_EQ(Describe(model, spans.back()), "1 A - one more 999999999500+1");
  ASSERT_EQ(model.idTimers.size(), 1u);
  EXPECT_EQ(model.idTimers[0].id, 4);
  EXPECT_EQ(model.idTimers[0].duration, 2147483640);
  std::string trace;
  {
    Output out(&trace);
    WriteTraceJson(model, out);
  }
  // Trace times are in microseconds: the 999999999500 ms start times 1000, and the 1 ms step as
  // 1000. Both stay within 64 bits.
  EXPECT_NE(trace.find("\"ts\":999999999500000,\"dur\":1000,"), std::string::npos);
  // Id 4's 2147483640 ms, as microseconds.
  EXPECT_NE(trace.find("\"dur\":2147483640000,"), std::string::npos);
}

TEST(TimelineReader, LongLinesAreCutNotKept) {
  // kMaxLine plus 100 bytes of a single line, fed in 1 MiB pieces so that the line spans many Feed
  // calls. The warning gives the limit as 16 MiB.
  std::string log(TimerLogReader::kMaxLine + 100, 'a');
  log += "\n";
  log += kWorkedReport;
  const Timeline model = Read(log, 1u << 20);
  EXPECT_EQ(Warnings(model), std::vector<std::string>{"1: line longer than 16 MiB: the rest of "
                                                      "it skipped"});
  // The long line is kept as one other text entry, cut to at most 4096 bytes, and the report after
  // it is read as usual.
  ASSERT_EQ(model.others.size(), 1u);
  EXPECT_LE(model.others[0].text.size(), 4096u);
  EXPECT_EQ(Spans(model), kWorkedSpans);
}

// A log of nothing but other text keeps the first lines of it and counts the
// rest: its model stays small however long the log.
TEST(TimelineReader, OtherTextIsKeptUpToALimit) {
  std::string log;
  // Five lines more than the limit, numbered so that line n reads "component line n".
  for (std::size_t i = 0; i < Timeline::kMaxOthers + 5; ++i)
    log += "component line " + std::to_string(i + 1) + "\n";
  log += kWorkedReport;
  // Fed in pieces of 4096 bytes, so the kept lines and the report come across many Feed calls.
  const Timeline model = Read(log, 4096);
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  // Only the first kMaxOthers lines are kept, while otherCount still counts every one of them.
  ASSERT_EQ(model.others.size(), Timeline::kMaxOthers);
  EXPECT_EQ(model.otherCount, Timeline::kMaxOthers + 5);
  EXPECT_EQ(model.others.back().text, "component line " + std::to_string(Timeline::kMaxOthers));
  // The last kept line is line kMaxOthers, since line numbers count from 1.
  EXPECT_EQ(model.others.back().line, Timeline::kMaxOthers);
  EXPECT_EQ(Spans(model), kWorkedSpans);
}

// The summary and the trace in numbers: nearest-rank statistics and
// microsecond events.
TEST(TimelineOutputs, SummaryAcrossReports) {
  std::string log;
  for (int ms : {10, 40, 20, 30, 1000}) {
    char end[64];
    // Width 5 for both columns lines the End row up with the heading's rows: 10 gives "ZEBTIMER
    // 10      10    T - End".
    std::snprintf(end, sizeof end, "ZEBTIMER %5d   %5d    T - End\n", ms, ms);
    char total[64];
    // The total line gives seconds to three places, so 10 ms gives 0.010, agreeing with the row.
    std::snprintf(total, sizeof total, "#ZEBTIMER %10.3f secs\n", ms * 0.001);
    log += kHeading + "ZEBTIMER                  T - Start\n" + end + total;
  }
  // A burn cut short: its timer ran for an unknown time and does not count.
  log += kHeading + "ZEBTIMER                  T - Start\n";
  const Timeline model = Read(log);
  // The cut report gives two warnings: no total line, and T without its End row.
  EXPECT_EQ(Warnings(model).size(), 2u);
  const std::vector<SummaryRow> rows = Summarize(model);
  ASSERT_EQ(rows.size(), 1u);
  // Only the five finished T spans count: sorted, they are 10, 20, 30, 40, 1000, with a total of
  // 1100. Nearest rank takes the ceil(p·n)-th value: the median's rank ceil(0.5·5)=3 gives 30, and
  // p95's rank ceil(0.95·5)=5 gives 1000.
  EXPECT_EQ(rows[0].count, 5u);
  EXPECT_EQ(rows[0].total, 1100);
  EXPECT_EQ(rows[0].min, 10);
  EXPECT_EQ(rows[0].median, 30);
  EXPECT_EQ(rows[0].p95, 1000);
  EXPECT_EQ(rows[0].max, 1000);
}

// An id timer longer than everything before it, and a lap of a clock that
// went back: the trace still has no time before 0 and no negative duration.
TEST(TimelineOutputs, TraceTimesAreNeverNegative) {
  // Step back has lap -5, so it runs from 0 to -5, and End's lap of 6 brings T to 1, matching its
  // Total. The id timer, drawn to end where this report ended at 1 ms, would begin almost 100 s
  // before 0.
  const Timeline model = Read(kHeading + "ZEBTIMER                  T - Start\n"
                                         "ZEBTIMER            -5    T - back\n"
                                         "ZEBTIMER     1       6    T - End\n"
                                         "#ZEBTIMER      0.001 secs\n"
                                         "$$$$ StartTimer: Id:1 long\n"
                                         "$$$$ EndTimer  : Id:1   100.00 (secs) \n");
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  std::string trace;
  {
    Output out(&trace);
    WriteTraceJson(model, out);
  }
  // A negative number anywhere in the JSON would show as a colon followed by a minus sign.
  EXPECT_EQ(trace.find(":-"), std::string::npos) << trace;
  // The id timer is shown starting at 0 with its whole 100 s, 100000000 µs.
  EXPECT_NE(trace.find("\"ts\":0,\"dur\":100000000"), std::string::npos) << trace;

  // A clock that went back further than the report's first row: the step
  // after it starts at 0 and everything else moves later.
  const Timeline back = Read(kHeading + "ZEBTIMER                  T - Start\n"
                                        "ZEBTIMER         -5000    T - back\n"
                                        "ZEBTIMER            10    T - after\n"
                                        "ZEBTIMER -4985       5    T - End\n"
                                        "#ZEBTIMER      0.000 secs\n");
  trace.clear();
  {
    Output out(&trace);
    WriteTraceJson(back, out);
  }
  EXPECT_EQ(trace.find(":-"), std::string::npos) << trace;
  // Traced: back runs from 0 to -5000, after from -5000 to -4990, and End's lap of 5 reaches
  // -4985. Moved 5000 ms later, after starts at 0 and lasts 10 ms, which is 10000 µs.
  EXPECT_NE(trace.find("\"name\":\"after\",\"cat\":\"step\",\"ph\":\"X\",\"ts\":0,\"dur\":10000,"),
            std::string::npos)
      << trace;
  // back, now starting at 5000 ms, keeps its start, but its -5000 ms duration is drawn as 0.
  EXPECT_NE(trace.find("\"name\":\"back\",\"cat\":\"step\",\"ph\":\"X\",\"ts\":5000000,\"dur\":0,"),
            std::string::npos)
      << trace;
}

// The track of each id timer in the trace, by id.
std::map<int, int> IdTimerTracks(const Timeline &model) {
  std::string trace;
  {
    Output out(&trace);
    WriteTraceJson(model, out);
  }
  std::map<int, int> tracks;
  // For each "cat":"id" event, this takes the first tid and then the first id after it, so it
  // relies on tid coming before id within an event. ++at moves past the match just found.
  for (std::size_t at = 0; (at = trace.find("\"cat\":\"id\"", at)) != std::string::npos; ++at) {
    // 6 and 5 are the lengths of the keys searched for, and stoi reads the number up to the first
    // character that is not part of it.
    const std::size_t tid = trace.find("\"tid\":", at) + 6;
    const std::size_t id = trace.find("\"id\":", tid) + 5;
    // A repeated id keeps the track of its last event.
    tracks[std::stoi(trace.substr(id))] = std::stoi(trace.substr(tid));
  }
  return tracks;
}

// Id timers are drawn ending where the report before them ended: one that
// overlaps no other shares the lowest free track, and however many overlap,
// placing them stays n log n (a million on one report would not finish if
// every placement looked at every track).
TEST(TimelineOutputs, IdTimersTakeTheLowestFreeTrack) {
  // The first report ends at 1000 ms. The second heading is 10 s later, so that report ends at
  // 11000 ms.
  const std::string first = kHeading + "ZEBTIMER                  T - Start\n"
                                       "ZEBTIMER  1000    1000    T - End\n"
                                       "#ZEBTIMER      1.000 secs\n";
  const std::string second = "------------ 06/14/10 14:05:19 -----------------\n"
                             "ZEBTIMER Total\tLap  \tStep\n"
                             "ZEBTIMER                  T - Start\n"
                             "ZEBTIMER  1000    1000    T - End\n"
                             "#ZEBTIMER      1.000 secs\n";
  // Id 1 ends with the first report, so it runs from 500 to 1000. Ids 2 and 3 end at 11000,
  // starting from 10500 and from -9000. In start order, 3 takes track 1; 1 finds it busy and takes
  // 2; 2 starts after 1 has ended and takes 2 again.
  const Timeline model =
      Read(first + "$$$$ StartTimer: Id:1 a\n$$$$ EndTimer  : Id:1     0.50 (secs) \n" + second +
           "$$$$ StartTimer: Id:2 b\n$$$$ EndTimer  : Id:2     0.50 (secs) \n"
           "$$$$ StartTimer: Id:3 c\n$$$$ EndTimer  : Id:3    20.00 (secs) \n");
  EXPECT_EQ(Warnings(model), std::vector<std::string>{});
  EXPECT_EQ(IdTimerTracks(model), (std::map<int, int>{{1, 2}, {2, 2}, {3, 1}}));

  Timeline crowd;
  // A million id timers and no report: all end at 0, and duration i+1 makes each start 1 ms before
  // the one before it, so they all overlap.
  constexpr int kCount = 1000000;
  crowd.idTimers.resize(kCount);
  for (int i = 0; i < kCount; ++i) {
    crowd.idTimers[static_cast<std::size_t>(i)].id = i;
    crowd.idTimers[static_cast<std::size_t>(i)].duration = i + 1; // all end at 0: all overlap
  }
  Output discard;
  WriteTraceJson(crowd, discard);
  // Written gives the bytes written. More than 100 per id timer on average shows that the whole
  // million went out.
  EXPECT_GT(discard.Written(), static_cast<std::uint64_t>(kCount) * 100);
  // The first 1000 of the same timers, few enough to read back. Placed longest first, id 999 (1000
  // ms) takes track 1, and each shorter one finds every lower track still open, down to id 0 on
  // track 1000.
  crowd.idTimers.resize(1000);
  const std::map<int, int> tracks = IdTimerTracks(crowd);
  ASSERT_EQ(tracks.size(), 1000u);
  EXPECT_EQ(tracks.at(999), 1); // the longest starts first
  EXPECT_EQ(tracks.at(0), 1000);
}

TEST(TimelineOutputs, PlainTextEscapesControlCharacters) {
  // Printable text and valid UTF-8 stay as they are. Control characters, DEL and U+009B among
  // them, become \x with two lower-case hex digits. A string that is not valid UTF-8 throughout is
  // taken byte by byte as Latin-1: its letters become UTF-8 and its control bytes are escaped. A
  // lone lead byte at the end also makes a string invalid UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"Burn - Eject", "Burn - Eject"},
      {"a\x1b]0;title\x07", "a\\x1b]0;title\\x07"},
      {"tab\tnew\nline\r", "tab\\x09new\\x0aline\\x0d"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"csi \xc2\x9b"
       "2J",
       "csi \\x9b2J"},                                                // U+009B as UTF-8
      {"gr\xc3\xbc\xc3\x9f \xc2\xa0", "gr\xc3\xbc\xc3\x9f \xc2\xa0"}, // ü ß, NBSP
      {"f\xfcr \x9b"
       "2J",
       "f\xc3\xbcr \\x9b2J"}, // ANSI text: Latin-1
      {"cut \xc2", "cut \xc3\x82"},
  };
  // Streams the input as well, so a failure shows which case it was.
  for (const auto &[text, plain] : cases)
    EXPECT_EQ(PlainText(text), plain) << text;
}

TEST(TimelineOutputs, JsonStringsAreValidUtf8AndSafeInAPage) {
  EXPECT_EQ(JsonString("a\"b\\c\n</script>&"),
            "\"a\\\"b\\\\c\\u000a\\u003c/script\\u003e\\u0026\"");
  // Valid UTF-8 passes through unchanged.
  EXPECT_EQ(JsonString("gr\xc3\xbc\xc3\x9f"), "\"gr\xc3\xbc\xc3\x9f\"");
  // Not UTF-8: an ANSI byte taken as Latin-1.
  EXPECT_EQ(JsonString("gr\xfc\xdf"), "\"gr\xc3\xbc\xc3\x9f\"");
}

} // namespace
