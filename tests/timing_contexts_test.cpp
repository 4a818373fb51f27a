// Step timers: which context a timer records into, across keys, threads and
// copies of timer objects.
#include "TimerTesting.h"

#include <memory>
#include <regex>
#include <thread>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

using namespace timer_testing;

// Runs `work` on a thread of its own and waits for it.
template <typename Work> void OnOtherThread(Work work) { std::thread(work).join(); }

std::size_t Count(const std::string &text, const std::string &piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// The step rows of every report in `output`, heading and total lines left out.
std::string Steps(const std::string &output) {
  static const std::regex kRow("ZEBTIMER [ 0-9]{13}( *)([^\\n]*)\\n");
  std::string steps;
  for (std::sregex_iterator it(output.begin(), output.end(), kRow), end; it != end; ++it)
    steps += std::to_string((*it)[1].length() / 4) + ":" + (*it)[2].str() + "\n";
  return steps;
}

using Contexts = FakeClockTest;

TEST_F(Contexts, EachThreadHasItsOwnContextByDefault) {
  TimerOutput output;
  {
    CZEBTimer outer(S("Main"));
    CZEBTimer inner(S("MainInner"));
    // The other thread's timers run while ours are open and report on their own.
    OnOtherThread([] {
      CZEBTimer outer(S("Other"));
      CZEBTimer inner(S("OtherInner"));
    });
    EXPECT_EQ(Steps(output.Log()), "1:Other - Start\n"
                                   "2:OtherInner - Start\n"
                                   "2:OtherInner - End\n"
                                   "1:Other - End\n");
  }
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 2u);
  EXPECT_EQ(Steps(output.Debugger()), "1:Other - Start\n"
                                      "2:OtherInner - Start\n"
                                      "2:OtherInner - End\n"
                                      "1:Other - End\n"
                                      "1:Main - Start\n"
                                      "2:MainInner - Start\n"
                                      "2:MainInner - End\n"
                                      "1:Main - End\n");
}

TEST_F(Contexts, ThreadsSharingAKeyShareOneContext) {
  TimerOutput output;
  std::unique_ptr<CZEBTimer> first, second;
  OnOtherThread([&] { first = std::make_unique<CZEBTimer>(S("First"), 77); });
  OnOtherThread([&] { second = std::make_unique<CZEBTimer>(S("Second"), 77); });
  // Destroying the first object closes the innermost timer: no report yet.
  OnOtherThread([&] { first.reset(); });
  EXPECT_EQ(output.Log(), "");
  OnOtherThread([&] { second.reset(); });
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 1u);
  EXPECT_EQ(Steps(output.Debugger()), "1:First - Start\n"
                                      "2:Second - Start\n"
                                      "2:Second - End\n"
                                      "1:First - End\n");
}

TEST_F(Contexts, AnExplicitKeyEqualToAThreadIdJoinsThatThreadsContext) {
  TimerOutput output;
  {
    CZEBTimer implicit(S("Implicit"));
    CZEBTimer explicitKey(S("Explicit"), static_cast<int>(test_platform::CurrentThreadId()));
  }
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 1u);
  EXPECT_EQ(Steps(output.Debugger()), "1:Implicit - Start\n"
                                      "2:Explicit - Start\n"
                                      "2:Explicit - End\n"
                                      "1:Implicit - End\n");
}

#if !defined(_WIN32)
TEST_F(Contexts, AForkedChildKeysItsTimersByItsOwnThreadId) {
  { CZEBTimer before(S("parent")); } // the parent's thread key is known now
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    {
      CZEBTimer implicit(S("Implicit"));
      CZEBTimer explicitKey(S("Explicit"), static_cast<int>(test_platform::CurrentThreadId()));
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(Steps(text), "1:Implicit - Start\n"
                         "2:Explicit - Start\n"
                         "2:Explicit - End\n"
                         "1:Implicit - End\n");
}
#endif

TEST_F(Contexts, ATimerEndedOnAnotherThreadClosesItsCreatorsContext) {
  TimerOutput output;
  auto timer = std::make_unique<CZEBTimer>(S("Moved"));
  OnOtherThread([&] {
    timer->AddEntry(S("step"));
    timer.reset();
  });
  // The context left the registry under its own key: a new timer of this
  // thread starts afresh.
  { CZEBTimer again(S("Again")); }
  EXPECT_EQ(Steps(output.Debugger()), "1:Moved - Start\n"
                                      "1:Moved - step\n"
                                      "1:Moved - End\n"
                                      "1:Again - Start\n"
                                      "1:Again - End\n");
}

TEST_F(Contexts, ACopyClosesTheInnermostTimerOfTheSameContext) {
  TimerOutput output;
  {
    CZEBTimer original(S("Original"));
    {
      CZEBTimer copy(original);
      copy.AddEntry(S("through the copy"));
    }
    // The copy's destruction closed the only timer and wrote the report;
    // the original has nothing left to close.
    EXPECT_EQ(Count(output.Log(), "#ZEBTIMER"), 1u);
    original.AddEntry(S("too late"));
  }
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 1u);
  EXPECT_EQ(Steps(output.Debugger()), "1:Original - Start\n"
                                      "1:Original - through the copy\n"
                                      "1:Original - End\n");
}

TEST_F(Contexts, ACopyThatOutlivesTheReportTouchesNothing) {
  TimerOutput output;
  auto timer = std::make_unique<CZEBTimer>(S("Short"));
  CZEBTimer copy(*timer);
  CZEBTimer assigned(S("Other key"), 5);
  assigned = *timer;
  timer.reset(); // closes "Short" and reports
  // A new context for the same key must not be touched by the stale copies.
  {
    CZEBTimer fresh(S("Fresh"));
    copy.AddEntry(S("stale"));
    assigned.AddEntry(S("stale"));
  }
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 2u);
  EXPECT_EQ(Steps(output.Debugger()), "1:Short - Start\n"
                                      "1:Short - End\n"
                                      "1:Fresh - Start\n"
                                      "1:Fresh - End\n");
  // `copy` and `assigned` are destroyed after their context was discarded:
  // no second report and no use of freed memory (the sanitizer build checks).
}

TEST_F(Contexts, AssignmentNeitherOpensNorClosesATimer) {
  TimerOutput output;
  {
    CZEBTimer outer(S("Outer"));
    CZEBTimer target(S("Target"), 9);
    {
      CZEBTimer inner(S("Inner"));
      target = inner;
      EXPECT_EQ(&(target = target), &target);
    }
    // `inner` closed Inner; `target` now stands for this thread's context
    // and its destruction closes Outer, which reports.
  }
  EXPECT_EQ(Count(output.Debugger(), "#ZEBTIMER"), 1u);
  EXPECT_EQ(Steps(output.Debugger()), "1:Outer - Start\n"
                                      "2:Inner - Start\n"
                                      "2:Inner - End\n"
                                      "1:Outer - End\n");
}

} // namespace
