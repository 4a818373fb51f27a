// Loading and unloading the library again and again with timers still open:
// step timers of this thread, of a shared key and of a thread that has ended,
// running id timers, and holds on the screen saver and sleep. Unloading writes nothing to the
// debugger output and adds nothing to the log beyond the text written before; every load starts
// afresh; the library really leaves the process each time; and what it held
// is freed (LeakSanitizer checks at exit in the asan build).
//
// This program does not link the library: it reaches it through dlopen only.
#include <ZEBError/ZEBSystemState.h>
#include <ZEBError/ZEBTimer.h>

#include "TimerTesting.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace timer_testing;

struct Library {
  void *handle;
  void (*PrintTimer)(char *, ...);
  void (*IdStart)(ZEB_LONG, char *);
  void (*IdEnd)(ZEB_LONG, char *);
  void (*SetClock)(ZEBInternalTickFunction, ZEBInternalStampFunction);
  void (*Open)(CZEBTimer *, char *, int);
  void (*AddEntry)(CZEBTimer *, char *);
  void (*Disable)(CZEBSystemState::E_STATE);

  template <typename F> void Find(F &function, const char *name) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(function, nullptr) << name;
  }
  void Load() {
    handle = dlopen(ZEB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Find(PrintTimer, "PrintTimer");
    Find(IdStart, "ZEBIdTimerStart");
    Find(IdEnd, "ZEIIdTimerEnd");
    Find(SetClock, "ZEBInternal_SetTimerClock");
    Find(Open, "_ZN9CZEBTimerC1EPci");
    Find(AddEntry, "_ZN9CZEBTimer8AddEntryEPc");
    Find(Disable, "_ZN15CZEBSystemState7DisableENS_7E_STATEE");
  }
};

// Timer objects whose destructors never run: the library goes first.
struct alignas(CZEBTimer) TimerStorage {
  unsigned char bytes[sizeof(CZEBTimer)];
  CZEBTimer *get() { return reinterpret_cast<CZEBTimer *>(bytes); }
};

// What the debugger output receives while `action` runs.
template <typename Action> std::string DebuggerDuring(Action action) {
  std::fflush(stderr);
  FILE *capture = std::tmpfile();
  int saved = dup(2);
  dup2(fileno(capture), 2);
  action();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(capture);
  std::string text;
  for (int c; (c = std::fgetc(capture)) != EOF;)
    text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

TEST(Lifetime, UnloadWithOpenTimersWritesNothingAndLeavesNothing) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zeb-lifetime-session", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zeb-lifetime-system", 1);
  std::string expectedLog;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("load " + std::to_string(round));
    Library library{};
    library.Load();
    if (HasFatalFailure())
      return;
    library.SetClock(FakeTick, FakeStamp);

    std::string written = DebuggerDuring([&] {
      // Fresh state: the id timer left running by the previous load is gone.
      library.IdEnd(1, S("after reload\n"));
      library.PrintTimer(S("load %d\n"), round);
      library.IdStart(2, S("two"));
      library.IdEnd(2, S("ended"));
    });
    const std::string round_text = "$$$$ Start Timer with Id 1 is not found (after reload\n)" +
                                   std::string("load ") + std::to_string(round) + "\n" +
                                   "$$$$ StartTimer: Id:2 two\n" +
                                   "$$$$ EndTimer  : Id:2     0.00 (secs) ended\n";
    EXPECT_EQ(written, round_text);
    expectedLog += round_text;

    // Left open at unload: id timers, nested step timers of this thread, a
    // shared key, and the context of a thread that has ended.
    TimerStorage outer, inner, shared, orphan;
    library.IdStart(1, S("never ended"));
    library.IdStart(-7, nullptr);
    library.Open(outer.get(), S("outer"), 0);
    library.AddEntry(outer.get(), S("step"));
    library.Open(inner.get(), S("inner"), 0);
    library.Open(shared.get(), S("shared"), 4242);
    std::thread([&] { library.Open(orphan.get(), S("orphan"), 0); }).join();
    // Holds on the screen saver and on sleep (of a thread that has ended),
    // never released; the desktop buses cannot be reached from this test.
    library.Disable(CZEBSystemState::STATE_SCREENSAVER);
    std::thread([&] { library.Disable(CZEBSystemState::STATE_SLEEP); }).join();

    std::string atUnload = DebuggerDuring([&] { EXPECT_EQ(dlclose(library.handle), 0); });
    EXPECT_EQ(atUnload, "");
    EXPECT_EQ(dlopen(ZEB_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    // Everything written before the unload is in the log, nothing more.
    EXPECT_EQ(ReadFile(LogFolder::LogPath()), expectedLog);
  }
}

// Open descriptors and resident memory of this process.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

TEST(Lifetime, AThousandLoadsLeaveNothingBehind) {
  // Each load opens the log, runs timers and registers its handlers around
  // fork(); each unload must take all of it away again.
  auto cycle = [](int round) {
    Library library{};
    library.Load();
    if (::testing::Test::HasFatalFailure())
      return;
    TimerStorage open;
    DebuggerDuring([&] {
      library.PrintTimer(S("cycle %d\n"), round);
      library.IdStart(1, S("running"));
      library.Open(open.get(), S("open"), 0);
    });
    EXPECT_EQ(dlclose(library.handle), 0);
  };
  for (int round = 0; round < 100; ++round)
    cycle(round);
  const std::size_t descriptors = OpenDescriptors();
  const long resident = ResidentKilobytes();
  for (int round = 100; round < 1000 && !HasFailure(); ++round)
    cycle(round);
  EXPECT_EQ(OpenDescriptors(), descriptors);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer keeps freed memory aside for a while; LeakSanitizer checks instead.)
  EXPECT_LT(ResidentKilobytes() - resident, 2048) << "kB grown over 900 loads";
#else
  (void)resident;
#endif
  // No handler of an unloaded copy is left to run around fork().
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
