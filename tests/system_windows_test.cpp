// System state on Windows, through ZEBError.dll and the real user32/kernel32
// calls (under Wine in the suite): the screen-saver flag as the desktop keeps
// it, the calling thread's execution state and the remote-session query.
// The screen-saver flag outlives the process (it belongs to the desktop), so
// each test puts back what it found.
#include <ZEBError/ZEBSystemState.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using State = CZEBSystemState;

bool ScreenSaverActive() {
  BOOL active = FALSE;
  SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  return active != FALSE;
}

void SetScreenSaverActive(bool active) {
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? 1 : 0, nullptr, 0);
}

class SystemState : public ::testing::Test {
protected:
  void SetUp() override { m_Saved = ScreenSaverActive(); }
  void TearDown() override { SetScreenSaverActive(m_Saved); }

private:
  bool m_Saved = false;
};

TEST_F(SystemState, TheDesktopKeepsTheScreenSaverFlag) {
  SetScreenSaverActive(true);
  EXPECT_TRUE(ScreenSaverActive());
  SetScreenSaverActive(false);
  EXPECT_FALSE(ScreenSaverActive());
}

TEST_F(SystemState, TheFirstDisableSwitchesTheScreenSaverOffAndTheLastEnablePutsItBack) {
  SetScreenSaverActive(true);
  State::Disable(State::STATE_SCREENSAVER);
  EXPECT_FALSE(ScreenSaverActive());
  State::Disable(State::STATE_SCREENSAVER);
  EXPECT_FALSE(State::Enable(State::STATE_SCREENSAVER));
  EXPECT_FALSE(ScreenSaverActive()) << "one request is still held";
  EXPECT_TRUE(State::Enable(State::STATE_SCREENSAVER));
  EXPECT_TRUE(ScreenSaverActive());
}

TEST_F(SystemState, AScreenSaverThatWasOffStaysOffAndNothingIsOwed) {
  SetScreenSaverActive(false);
  State::Disable(State::STATE_SCREENSAVER);
  EXPECT_FALSE(ScreenSaverActive());
  EXPECT_FALSE(State::Enable(State::STATE_SCREENSAVER));
  EXPECT_FALSE(ScreenSaverActive());
}

TEST_F(SystemState, ForceAppliesWhatTheCountCallsFor) {
  SetScreenSaverActive(false);
  State::Force(State::STATE_SCREENSAVER); // nothing held: active, whatever the user had
  EXPECT_TRUE(ScreenSaverActive());
  State::Disable(State::STATE_SCREENSAVER);
  SetScreenSaverActive(true); // someone else turns it back on
  State::Force(State::STATE_SCREENSAVER);
  EXPECT_FALSE(ScreenSaverActive());
  EXPECT_TRUE(State::Enable(State::STATE_SCREENSAVER));
  EXPECT_TRUE(ScreenSaverActive());
}

TEST_F(SystemState, SleepHoldsAreCountedPerProcess) {
  // The execution state itself is the thread's and is not read back; the
  // counting shows in the results.
  State::Disable(State::STATE_SLEEP);
  State::Disable(State::STATE_SLEEP);
  EXPECT_FALSE(State::Enable(State::STATE_SLEEP));
  State::Force(State::STATE_SLEEP);
  EXPECT_TRUE(State::Enable(State::STATE_SLEEP));
  EXPECT_FALSE(State::Enable(State::STATE_SLEEP)) << "below zero owes nothing";
  State::Disable(State::STATE_SLEEP); // back to zero
}

TEST(RemoteSession, IsTheSystemMetricUnchanged) {
  EXPECT_EQ(ZEBIsRemoteSession(), GetSystemMetrics(SM_REMOTESESSION));
  EXPECT_EQ(ZEBIsRemoteSession(), 0) << "the suite runs at the console";
}

} // namespace
