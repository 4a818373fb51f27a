// The counting logic of CZEBSystemState against a recording fake of the
// platform calls (see system/FakeSystemPlatform.h and tests/system.cmake).
#include <ZEBError/ZEBSystemState.h>

#include "system/FakeSystemPlatform.h"
#include "system/Worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using S = CZEBSystemState;
using fake::Call;

static_assert(std::is_polymorphic_v<S> && std::has_virtual_destructor_v<S>);
static_assert(sizeof(S) == sizeof(void *) + 4 * sizeof(ZEB_LONG));

// "G1 S0" is a read that reported active, then a set to inactive; "G0" a read
// that reported inactive (or failed); "H" a hold, "R" a release; all on the
// calling thread.
std::vector<Call> Calls(const std::string &text) {
  std::vector<Call> calls;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == "H")
      calls.push_back(fake::Hold());
    else if (word == "R")
      calls.push_back(fake::Release());
    else if (word[0] == 'G')
      calls.push_back(fake::Get(word[1] == '1'));
    else
      calls.push_back(fake::Set(word[1] == '1' ? 1u : 0u));
  }
  return calls;
}

std::string Show(const std::vector<Call> &calls) {
  std::string text;
  for (const Call &call : calls) {
    if (!text.empty())
      text += ' ';
    if (call.kind == Call::SetExecutionState)
      text += call.value == 0x80000003u ? "H" : call.value == 0x80000000u ? "R" : "?";
    else
      text += (call.kind == Call::GetScreenSaver ? "G" : "S") + std::to_string(call.value);
  }
  return text;
}

enum class Flag { Active, Inactive, Unreadable };

struct Step {
  char op;    // 'D'isable, 'E'nable, 'F'orce
  int result; // Enable's result (0 or 1), -1 for the others
  const char *calls;
};

struct Case {
  const char *name;
  S::E_STATE state;
  Flag flag;
  std::vector<Step> steps;
  bool activeAfter;
};

const Case kCases[] = {
    {"first Disable switches off, last Enable restores",
     S::STATE_SCREENSAVER,
     Flag::Active,
     {{'D', -1, "G1 S0"}, {'E', 1, "G0 S1"}},
     true},
    {"already inactive: nothing owed, stays inactive",
     S::STATE_SCREENSAVER,
     Flag::Inactive,
     {{'D', -1, "G0 S0"}, {'E', 0, ""}},
     false},
    {"unreadable flag reads inactive and owes nothing",
     S::STATE_SCREENSAVER,
     Flag::Unreadable,
     {{'D', -1, "G0 S0"}, {'E', 0, ""}},
     false},
    {"nested: only the first Disable and the last Enable act",
     S::STATE_SCREENSAVER,
     Flag::Active,
     {{'D', -1, "G1 S0"}, {'D', -1, ""}, {'E', 0, ""}, {'E', 1, "G0 S1"}},
     true},
    {"nested while inactive: nothing owed at any depth",
     S::STATE_SCREENSAVER,
     Flag::Inactive,
     {{'D', -1, "G0 S0"}, {'D', -1, ""}, {'E', 0, ""}, {'E', 0, ""}},
     false},
    {"surplus Enable: deficit, the Disable back to 0 is not a first",
     S::STATE_SCREENSAVER,
     Flag::Active,
     {{'E', 0, ""}, {'D', -1, ""}, {'D', -1, "G1 S0"}, {'E', 1, "G0 S1"}},
     true},
    {"Force when idle makes it active even if the user had it off",
     S::STATE_SCREENSAVER,
     Flag::Inactive,
     {{'F', -1, "G0 S1"}, {'D', -1, "G1 S0"}, {'E', 1, "G0 S1"}},
     true},
    {"Force while held makes it inactive and changes no counter",
     S::STATE_SCREENSAVER,
     Flag::Active,
     {{'D', -1, "G1 S0"}, {'F', -1, "G0 S0"}, {'E', 1, "G0 S1"}},
     true},
    {"Force in deficit makes it inactive",
     S::STATE_SCREENSAVER,
     Flag::Active,
     {{'E', 0, ""}, {'F', -1, "G1 S0"}, {'D', -1, ""}, {'F', -1, "G0 S1"}},
     true},

    {"sleep: Disable holds, the matching Enable releases",
     S::STATE_SLEEP,
     Flag::Active,
     {{'D', -1, "H"}, {'E', 1, "R"}},
     true},
    {"sleep: every Disable holds, the inner Enable releases, Force holds again",
     S::STATE_SLEEP,
     Flag::Active,
     {{'D', -1, "H"}, {'D', -1, "H"}, {'E', 0, "R"}, {'F', -1, "H"}, {'E', 1, "R"}},
     true},
    {"sleep: surplus Enables release; the Disables back to 0 hold but owe nothing",
     S::STATE_SLEEP,
     Flag::Active,
     {{'E', 0, "R"}, {'E', 0, "R"}, {'D', -1, "H"}, {'D', -1, "H"}, {'D', -1, "H"}, {'E', 1, "R"}},
     true},
    {"sleep: Force releases when idle, holds in deficit",
     S::STATE_SLEEP,
     Flag::Active,
     {{'F', -1, "R"}, {'E', 0, "R"}, {'F', -1, "H"}, {'D', -1, "H"}, {'F', -1, "R"}},
     true},
};

void Reset(Flag flag) { fake::Reset(flag == Flag::Active, flag == Flag::Unreadable); }

// Both states are idle with nothing owed: a first Disable acts and its Enable
// restores (for the screen saver started from an active flag).
void ExpectIdle(const char *context) {
  SCOPED_TRACE(context);
  fake::Reset(true);
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_EQ(Show(fake::TakeCalls()), "G1 S0");
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_EQ(Show(fake::TakeCalls()), "G0 S1");
  S::Disable(S::STATE_SLEEP);
  EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
  EXPECT_EQ(Show(fake::TakeCalls()), "H R");
  // With the flag off a restore is owed only if one was left over.
  fake::Reset(false);
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_EQ(Show(fake::TakeCalls()), "G0 S0");
}

TEST(SystemStateCounting, FollowsTheStateTables) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    Reset(c.flag);
    int index = 0;
    for (const Step &step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(index++) + " " + step.op);
      const std::vector<Call> expected = Calls(step.calls);
      if (step.op == 'D') {
        S::Disable(c.state);
      } else if (step.op == 'F') {
        S::Force(c.state);
      } else {
        EXPECT_EQ(S::Enable(c.state), step.result == 1);
      }
      EXPECT_EQ(Show(fake::TakeCalls()), Show(expected));
    }
    if (c.state == S::STATE_SCREENSAVER) {
      EXPECT_EQ(fake::ScreenSaverActive(), c.activeAfter);
    }
    ExpectIdle(c.name);
  }
}

TEST(SystemStateCounting, SleepHeldOnOneThreadReleasedOnAnotherKeepsTheFirstThreadsHold) {
  fake::Reset(true);
  Worker a;
  a.Run([] { S::Disable(S::STATE_SLEEP); });
  EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
  const std::vector<Call> calls = fake::TakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Call{Call::SetExecutionState, 0x80000003u, a.Id()}));
  EXPECT_EQ(calls[1], fake::Release());
  EXPECT_EQ(fake::ExecutionStateOf(a.Id()), 0x80000003u);
  EXPECT_EQ(fake::ExecutionStateOf(std::this_thread::get_id()), 0x80000000u);
  // Only the first thread can end its own hold: Force on it, now idle, releases.
  a.Run([] { S::Force(S::STATE_SLEEP); });
  EXPECT_EQ(fake::ExecutionStateOf(a.Id()), 0x80000000u);
  ExpectIdle("after the cross-thread pair");
}

TEST(SystemStateCounting, ValuesOutsideTheEnumerationTouchNothing) {
  fake::Reset(false);
  for (int value : {2, 3, -1, -2, 1000}) {
    const auto state = static_cast<S::E_STATE>(value);
    S::Disable(state);
    S::Disable(state);
    EXPECT_FALSE(S::Enable(state));
    S::Force(state);
  }
  EXPECT_EQ(Show(fake::TakeCalls()), "");
  // Neither the counts nor the restores owed moved.
  ExpectIdle("after out-of-range values");
}

// The last Enable of sleep finds no restore owed when it overtakes the first
// Disable between that Disable's count change and its owing the restore: it
// then makes no call and returns false. The owed restore that the Disable adds
// afterwards stays behind, so this runs in a child process.
TEST(SystemStateCountingDeathTest, SleepEnableWithNothingOwedMakesNoCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fake::Reset(true);
        bool result = true;
        fake::OnNextExecutionState([&] { result = S::Enable(S::STATE_SLEEP); });
        S::Disable(S::STATE_SLEEP);
        const bool onlyTheHold = Show(fake::TakeCalls()) == "H";
        std::exit(!result && onlyTheHold ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The last Enable of one run and the first Disable of the next, on two
// threads, overlap in their screen-saver calls. Left to interleave, the
// Disable reads the flag before the restore lands and switches it off after
// it: the screen saver would stay off with nothing owed. Serialised, the
// Disable finds it active again and owes its own restore.
TEST(SystemStateCounting, RestoreAndNextSwitchOffDoNotInterleave) {
  using namespace std::chrono_literals;
  fake::Reset(true);
  S::Disable(S::STATE_SCREENSAVER);
  fake::TakeCalls();
  auto restore = fake::StopNextSet(1);
  auto switchOff = fake::StopNextSet(0);
  bool firstRestored = false;
  std::thread last([&] { firstRestored = S::Enable(S::STATE_SCREENSAVER); });
  ASSERT_TRUE(restore->WaitReached(5s));
  std::thread next([] { S::Disable(S::STATE_SCREENSAVER); });
  switchOff->WaitReached(200ms); // not reached while the restore is under way
  restore->Open();
  last.join();
  ASSERT_TRUE(switchOff->WaitReached(5s));
  switchOff->Open();
  next.join();
  EXPECT_TRUE(firstRestored);
  EXPECT_EQ(Show(fake::TakeCalls()), "G0 S1 G1 S0");
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_TRUE(fake::ScreenSaverActive());
  ExpectIdle("after the overlapping runs");
}

// Many threads doing pairs at once: every screen-saver switch-off that found
// it active is restored exactly once, the last Enables that report a restore
// are exactly those, no thread keeps a hold, and all counters end at 0.
TEST(SystemStateCounting, ConcurrentPairsBalance) {
  fake::Reset(true);
  fake::SetYield(true);
  constexpr int kThreads = 8;
  constexpr int kPairs = 1500;
  std::atomic<int> screenSaverRestores{0}, sleepRestores{0};
  std::vector<std::thread::id> ids(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ids[t] = std::this_thread::get_id();
        for (int i = 0; i < kPairs; ++i) {
          S::Disable(S::STATE_SCREENSAVER);
          S::Disable(S::STATE_SLEEP);
          sleepRestores += S::Enable(S::STATE_SLEEP);
          screenSaverRestores += S::Enable(S::STATE_SCREENSAVER);
        }
      });
  }
  fake::SetYield(false);

  const std::vector<Call> calls = fake::TakeCalls();
  // The switch lock keeps each read next to its set among screen-saver calls.
  int owed = 0, restored = 0, switchedOff = 0;
  const Call *lastRead = nullptr;
  for (const Call &call : calls) {
    if (call.kind == Call::GetScreenSaver) {
      lastRead = &call;
    } else if (call.kind == Call::SetScreenSaver) {
      ASSERT_TRUE(lastRead && lastRead->thread == call.thread);
      if (call.value == 0) {
        ++switchedOff;
        owed += lastRead->value;
      } else {
        ++restored;
      }
    }
  }
  EXPECT_GT(switchedOff, 0);
  EXPECT_EQ(restored, owed);
  EXPECT_EQ(screenSaverRestores.load(), restored);
  EXPECT_TRUE(fake::ScreenSaverActive());
  EXPECT_GT(sleepRestores.load(), 0);
  for (std::thread::id id : ids)
    EXPECT_EQ(fake::ExecutionStateOf(id), 0x80000000u);
  ExpectIdle("after the concurrent pairs");
}

} // namespace
