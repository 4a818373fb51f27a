// A process of its own for the tests of the timers across exit() and fork():
//   exit  - threads time without pause while the main thread calls exit();
//   fork  - threads time without pause while the main thread forks children
//           that time in turn; exits 3 if a child does not finish in time;
//   append NAME - one thread writes reports, id timers and lines named NAME,
//           while other processes append to the same log.
// Each thread's lines carry its number and a count, so that a line written
// twice shows.
#include <ZEBError/ZEBTimer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kChildren = 20;

char *S(const char *text) { return const_cast<char *>(text); }

std::atomic<bool> g_Stop{false};
std::atomic<int> g_Rounds{0};

void Time(int thread) {
  const std::string name = "t" + std::to_string(thread);
  for (int round = 0; !g_Stop.load(); ++round) {
    {
      CZEBTimer outer(S(name.c_str()));
      outer.AddEntry(S("step"));
      CZEBTimer inner(S(name.c_str()));
    }
    const ZEB_LONG id = thread * 1000000 + round;
    ZEBIdTimerStart(id, S(name.c_str()));
    ZEIIdTimerEnd(id, S("end"));
    PrintTimer(S("%s line %d\n"), name.c_str(), round);
    g_Rounds.fetch_add(1);
  }
}

void StartThreads(std::vector<std::thread> &threads) {
  for (int thread = 0; thread < kThreads; ++thread)
    threads.emplace_back(Time, thread);
  // Every thread is under way.
  while (g_Rounds.load() < kThreads * 20)
    std::this_thread::yield();
}

// The child's timers work: an id timer, a line of its own and a report, whose
// end flushes the log. It leaves without exit(): what reaches the log is what
// the child wrote, and whatever the parent's buffer held at the copy.
[[noreturn]] void Child(int child) {
  const std::string name = "child" + std::to_string(child);
  ZEBIdTimerStart(-1 - child, S(name.c_str()));
  ZEIIdTimerEnd(-1 - child, S("end"));
  PrintTimer(S("%s done\n"), name.c_str());
  {
    CZEBTimer timer(S(name.c_str()));
    timer.AddEntry(S("step"));
  }
  _exit(0);
}

bool WaitFor(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// Reports larger than a stream's usual buffer, id timers and lines, written
// while other processes append to the same log.
void Append(const std::string &name) {
  const std::string padding(80, '.');
  for (int round = 0; round < 40; ++round) {
    {
      CZEBTimer timer(S(name.c_str()));
      for (int row = 0; row < 60; ++row)
        timer.AddEntry(S((name + " row " + std::to_string(row) + padding).c_str()));
    }
    ZEBIdTimerStart(round, S(name.c_str()));
    ZEIIdTimerEnd(round, S(name.c_str()));
    PrintTimer(S("%s line %d\n"), name.c_str(), round);
  }
}

} // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "append" && argc > 2) {
    Append(argv[2]);
    return 0;
  }
  std::vector<std::thread> threads;
  StartThreads(threads);
  if (mode == "exit") {
    PrintTimer(S("before exit\n"));
    // The threads are still timing; detach runs inside exit().
    std::exit(0);
  }
  if (mode != "fork")
    return 2;
  bool ok = true;
  for (int child = 0; child < kChildren && ok; ++child) {
    const pid_t pid = fork();
    if (pid == 0)
      Child(child);
    ok = pid > 0 && WaitFor(pid);
    // Lines written between copies sit in the log's buffer at the next one.
    const int rounds = g_Rounds.load();
    while (g_Rounds.load() < rounds + kThreads)
      std::this_thread::yield();
  }
  g_Stop = true;
  for (std::thread &thread : threads)
    thread.join();
  PrintTimer(S("parent done\n"));
  return ok ? 0 : 3;
}
