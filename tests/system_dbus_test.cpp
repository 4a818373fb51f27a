// The Linux platform layer of the system-state subsystem against real D-Bus:
// private buses with mock screen-saver and logind services (see
// system/DBusSandbox.h), driven through the library's exports.
#include <ZEBError/ZEBError.h>

#include "system/DBusSandbox.h"
#include "system/Worker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using S = CZEBSystemState;

const std::string kProgram = program_invocation_short_name;
constexpr const char *kReason = "Work in progress";

// The bus daemon notices a closed connection from its main loop, a moment
// after the close.
::testing::AssertionResult Settles(const std::function<std::size_t()> &count,
                                   std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::size_t now = count();
  while (now != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    now = count();
  }
  if (now == expected)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << now << " connections, expected " << expected;
}

class SystemDBus : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"SSH_CONNECTION", "XRDP_SESSION", "XDG_SESSION_ID"})
      unsetenv(name);
    box = std::make_unique<sandbox::DBusSandbox>();
    ASSERT_EQ(box->Error(), "");
  }
  void TearDown() override { box.reset(); }

  std::unique_ptr<sandbox::DBusSandbox> box;
};

TEST_F(SystemDBus, NestedScreenSaverPairTakesOneInhibitionAndGivesItBack) {
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  const std::size_t clients = box->SessionBusClients();
  const std::size_t fds = sandbox::OpenDescriptors();

  S::Disable(S::STATE_SCREENSAVER);
  S::Disable(S::STATE_SCREENSAVER);
  // The service drops an inhibition whose connection closes: give it the
  // time to notice, were the connection gone.
  std::this_thread::sleep_for(200ms);
  auto held = box->ScreenSaverHeld();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].application, kProgram);
  EXPECT_EQ(held[0].reason, kReason);
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, clients + 1));

  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_EQ(box->ScreenSaverHeld().size(), 1u);
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_TRUE(box->ScreenSaverHeld().empty());

  const sandbox::ScreenSaverCounts calls = box->ScreenSaverCalls();
  EXPECT_EQ(calls.inhibits, 1u);
  EXPECT_EQ(calls.uninhibits, 1u);
  EXPECT_EQ(calls.unknownCookies, 0u);
  EXPECT_EQ(calls.droppedWithConnection, 0u);
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, clients));
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
}

TEST_F(SystemDBus, WithoutScreenSaverServiceNothingIsOwed) {
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  // A service that turns up in the middle of a run is not switched back on:
  // the run found nothing to restore.
  S::Disable(S::STATE_SCREENSAVER);
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_EQ(box->ScreenSaverCalls().uninhibits, 0u);
}

TEST_F(SystemDBus, WithoutAnyBusEverythingFailsQuietlyAndQuickly) {
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + box->Folder() + "/none").c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + box->Folder() + "/none").c_str(), 1);
  const std::size_t fds = sandbox::OpenDescriptors();
  const auto start = std::chrono::steady_clock::now();
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  S::Disable(S::STATE_SLEEP);
  EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
  EXPECT_EQ(ZEBIsRemoteSession(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
}

TEST_F(SystemDBus, ScreenSaverServiceGoneWhileHeld) {
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  S::Disable(S::STATE_SCREENSAVER);
  box->StopScreenSaver();
  const std::size_t clients = box->SessionBusClients();
  // The restore is owed; giving the cookie back fails, the connection goes.
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, clients - 1));
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
}

TEST_F(SystemDBus, SleepHoldIsAnInhibitorOwnedByTheHoldingThread) {
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  {
    Worker a;
    a.Run([] { S::Disable(S::STATE_SLEEP); });
    auto inhibitors = box->Inhibitors();
    ASSERT_EQ(inhibitors.size(), 1u);
    EXPECT_EQ(inhibitors[0].what, "idle:sleep");
    EXPECT_EQ(inhibitors[0].who, kProgram);
    EXPECT_EQ(inhibitors[0].why, kReason);
    EXPECT_EQ(inhibitors[0].mode, "block");
    EXPECT_EQ(sandbox::OpenDescriptors(), fds + 1);

    // Released on another thread: the count is back at 0, A's hold stays.
    EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
    EXPECT_FALSE(box->WaitForInhibitors(0, 300ms));
    // A ends its own hold: Force on A, with nothing held, releases it.
    a.Run([] { S::Force(S::STATE_SLEEP); });
    EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
    EXPECT_EQ(sandbox::OpenDescriptors(), fds);

    // A hold also ends with its thread.
    a.Run([] { S::Disable(S::STATE_SLEEP); });
    EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
    EXPECT_EQ(box->Inhibitors().size(), 1u);
  }
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
}

TEST_F(SystemDBus, NestedSleepOnOneThread) {
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  S::Disable(S::STATE_SLEEP);
  S::Disable(S::STATE_SLEEP);
  EXPECT_EQ(box->Inhibitors().size(), 1u); // one hold per thread, however often asked
  EXPECT_FALSE(S::Enable(S::STATE_SLEEP)); // the inner Enable releases the thread
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
  S::Force(S::STATE_SLEEP); // the count is 1: hold again
  EXPECT_EQ(box->Inhibitors().size(), 1u);
  EXPECT_TRUE(S::Enable(S::STATE_SLEEP));
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
}

TEST_F(SystemDBus, RemoteSessionIsTheLogindSessionsRemoteProperty) {
  const std::string path = "/org/freedesktop/login1/session/c7";
  ASSERT_TRUE(box->StartLogind(path)) << box->Error();
  ASSERT_EQ(box->AddSession("c7"), path);
  // logind's answer wins over the environment.
  setenv("SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22", 1);
  EXPECT_EQ(ZEBIsRemoteSession(), 0);
  box->SetSessionRemote(path, true);
  EXPECT_NE(ZEBIsRemoteSession(), 0); // asked anew: nothing cached
  box->SetSessionRemote(path, false);
  EXPECT_EQ(ZEBIsRemoteSession(), 0);
  // The caller's session, told by the bus connection (PID 0).
  EXPECT_EQ(box->SessionByPidCalls(), (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST_F(SystemDBus, RemoteSessionNamedByXdgSessionIdWhenLogindFindsNoneByPid) {
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  const std::string path = box->AddSession("c9");
  ASSERT_FALSE(path.empty());
  box->SetSessionRemote(path, true);
  EXPECT_EQ(ZEBIsRemoteSession(), 0); // no session found: the environment says local
  setenv("XDG_SESSION_ID", "c9", 1);
  EXPECT_NE(ZEBIsRemoteSession(), 0);
  box->SetSessionRemote(path, false);
  EXPECT_EQ(ZEBIsRemoteSession(), 0);
  unsetenv("XDG_SESSION_ID");
}

TEST_F(SystemDBus, RemoteSessionFallsBackToTheEnvironment) {
  struct Case {
    const char *ssh, *xrdp;
    bool remote;
  };
  const Case cases[] = {{nullptr, nullptr, false},
                        {"192.0.2.1 50000 192.0.2.2 22", nullptr, true},
                        {nullptr, "1", true},
                        {"", "", false}};
  auto check = [&](const char *context) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(context) + " ssh=" + (c.ssh ? c.ssh : "-") +
                   " xrdp=" + (c.xrdp ? c.xrdp : "-"));
      c.ssh ? setenv("SSH_CONNECTION", c.ssh, 1) : unsetenv("SSH_CONNECTION");
      c.xrdp ? setenv("XRDP_SESSION", c.xrdp, 1) : unsetenv("XRDP_SESSION");
      EXPECT_EQ(ZEBIsRemoteSession() != 0, c.remote);
    }
  };
  check("no logind");
  // logind there, but the process is in no session it knows.
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  check("no session");
}

// Holds and releases must leave nothing behind: no descriptor, no bus
// connection, no inhibition at either service.
TEST_F(SystemDBus, NothingLeaksOverTenThousandPairs) {
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  const std::size_t sessionClients = box->SessionBusClients();
  const std::size_t systemClients = box->SystemBusClients();
  constexpr unsigned kPairs = 10000;
  unsigned restored = 0;
  for (unsigned i = 0; i < kPairs; ++i) {
    const S::E_STATE state = i % 2 ? S::STATE_SLEEP : S::STATE_SCREENSAVER;
    S::Disable(state);
    restored += S::Enable(state);
  }
  EXPECT_EQ(restored, kPairs);
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, sessionClients));
  EXPECT_TRUE(Settles([&] { return box->SystemBusClients(); }, systemClients));
  EXPECT_TRUE(box->ScreenSaverHeld().empty());
  const sandbox::ScreenSaverCounts calls = box->ScreenSaverCalls();
  EXPECT_EQ(calls.inhibits, kPairs / 2);
  EXPECT_EQ(calls.uninhibits, kPairs / 2);
  EXPECT_EQ(calls.unknownCookies, 0u);
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
}

// Many threads doing pairs at once end with nothing held anywhere and the
// counters back at 0.
TEST_F(SystemDBus, ConcurrentPairsLeaveNothingHeld) {
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  ASSERT_TRUE(box->StartLogind()) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  const std::size_t sessionClients = box->SessionBusClients();
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([] {
        for (int i = 0; i < 40; ++i) {
          S::Disable(S::STATE_SCREENSAVER);
          S::Disable(S::STATE_SLEEP);
          S::Enable(S::STATE_SLEEP);
          S::Enable(S::STATE_SCREENSAVER);
        }
      });
  }
  EXPECT_TRUE(box->ScreenSaverHeld().empty());
  const sandbox::ScreenSaverCounts calls = box->ScreenSaverCalls();
  EXPECT_GT(calls.inhibits, 0u);
  EXPECT_EQ(calls.inhibits, calls.uninhibits);
  EXPECT_EQ(calls.unknownCookies, 0u);
  EXPECT_EQ(calls.droppedWithConnection, 0u);
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, sessionClients));

  // Idle with nothing owed: a new pair switches off and restores.
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_EQ(box->ScreenSaverHeld().size(), 1u);
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_TRUE(box->ScreenSaverHeld().empty());
}

// A bus daemon that accepts connections and never answers (stopped with
// SIGSTOP) costs each call at most the 5 s bound, the connection's
// authentication and Hello included, and leaves nothing behind.
TEST_F(SystemDBus, AHungBusCostsEachCallAtMostTheBound) {
  ASSERT_TRUE(box->StartScreenSaver()) << box->Error();
  ASSERT_TRUE(box->StartLogind("/org/freedesktop/login1/session/c7")) << box->Error();
  const std::size_t fds = sandbox::OpenDescriptors();
  const std::size_t sessionClients = box->SessionBusClients();
  const std::size_t systemClients = box->SystemBusClients();
  box->Freeze();

  struct Call {
    const char *name;
    std::function<void()> run;
    std::chrono::steady_clock::duration took{};
  };
  Call calls[] = {
      {"Disable(STATE_SCREENSAVER)", [] { S::Disable(S::STATE_SCREENSAVER); }},
      {"Disable(STATE_SLEEP)",
       [] {
         S::Disable(S::STATE_SLEEP);
         S::Enable(S::STATE_SLEEP); // on the same thread: its hold goes too
       }},
      {"ZEBIsRemoteSession", [] { EXPECT_EQ(ZEBIsRemoteSession(), 0); }},
  };
  {
    // All at once: the bound holds for each, and the test waits it once.
    std::vector<std::jthread> threads;
    for (Call &call : calls)
      threads.emplace_back([&call] {
        const auto start = std::chrono::steady_clock::now();
        call.run();
        call.took = std::chrono::steady_clock::now() - start;
      });
  }
  for (const Call &call : calls)
    EXPECT_LT(call.took, 6500ms) << call.name;
  // Nothing was held: the last Enable makes no call and restores nothing.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(S::Enable(S::STATE_SCREENSAVER));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(sandbox::OpenDescriptors(), fds);

  // Awake again, the daemons find every connection of ours gone and nothing
  // inhibited.
  box->Continue();
  EXPECT_TRUE(Settles([&] { return box->SessionBusClients(); }, sessionClients));
  EXPECT_TRUE(Settles([&] { return box->SystemBusClients(); }, systemClients));
  EXPECT_TRUE(box->ScreenSaverHeld().empty());
  EXPECT_TRUE(box->WaitForInhibitors(0, 5s));
  // And the next pair works as ever.
  S::Disable(S::STATE_SCREENSAVER);
  EXPECT_EQ(box->ScreenSaverHeld().size(), 1u);
  EXPECT_TRUE(S::Enable(S::STATE_SCREENSAVER));
}

} // namespace
