// The Linux debugger channel: wide text reaches the standard error stream as
// UTF-8 whatever its length; UTF-16 to UTF-8 itself; a signal in the middle
// of a write loses nothing, and a reader that has gone does not end the
// process.
#include "platform/Platform.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace zeb::platform;

struct Case {
  std::u16string text;
  std::string utf8;
};

std::vector<Case> Cases() {
  std::u16string longText(3000, u'\u00e9'); // 6000 bytes: past the stack buffer
  longText += u"\U0001F600";
  std::string longUtf8;
  for (int i = 0; i < 3000; ++i)
    longUtf8 += "\xc3\xa9";
  longUtf8 += "\xf0\x9f\x98\x80";
  std::u16string boundary(4094, u'a'); // a four-byte character across the buffer's end
  boundary += u"\U0001F600b";
  return {
      {u"", ""},
      {u"plain ASCII\n", "plain ASCII\n"},
      {u"Datei: <C:\\t\u00e9st.txt> \u20ac", "Datei: <C:\\t\xc3\xa9st.txt> \xe2\x82\xac"},
      {u"\U0001F600!", "\xf0\x9f\x98\x80!"},
      {u"a\xD800z", "a\xef\xbf\xbdz"},       // a high surrogate alone
      {u"a\xDC00z", "a\xef\xbf\xbdz"},       // a low surrogate alone
      {u"\xDBFF\xDFFF", "\xf4\x8f\xbf\xbf"}, // the last code point
      {u"\x7f\x80\x7ff\x800\xffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {longText, longUtf8},
      {boundary, std::string(4094, 'a') + "\xf0\x9f\x98\x80" + "b"},
  };
}

TEST(DebuggerOutput, WideTextArrivesAsUtf8) {
  for (const Case &c : Cases()) {
    EXPECT_EQ(Utf16ToUtf8(c.text.c_str()), c.utf8);
    testing::internal::CaptureStderr();
    OutputDebugStringW(c.text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.utf8) << c.utf8.substr(0, 40);
  }
}

TEST(DebuggerOutput, NullWritesNothing) {
  testing::internal::CaptureStderr();
  OutputDebugStringW(nullptr);
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t *>(nullptr)), "");
}

// Standard error as the write end of a pipe for a scope.
class StderrPipe {
public:
  StderrPipe() {
    std::fflush(stderr);
    EXPECT_EQ(pipe(m_Ends), 0);
    m_Saved = dup(STDERR_FILENO);
    dup2(m_Ends[1], STDERR_FILENO);
    close(m_Ends[1]);
  }
  ~StderrPipe() {
    dup2(m_Saved, STDERR_FILENO);
    close(m_Saved);
    if (m_Ends[0] >= 0)
      close(m_Ends[0]);
  }
  int Reader() const { return m_Ends[0]; }
  void CloseReader() {
    close(m_Ends[0]);
    m_Ends[0] = -1;
  }

private:
  int m_Ends[2] = {-1, -1};
  int m_Saved = -1;
};

std::atomic<int> g_Signals{0};
void Interrupted(int) { g_Signals.fetch_add(1); }

// The system call a thread waits in, from /proc: -1 when it waits in none.
long WaitingIn(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  return in >> number ? number : -1;
}

TEST(DebuggerOutput, ASignalInTheMiddleOfAWriteLosesNothing) {
  // A handler without SA_RESTART: a write it interrupts ends early, with the
  // part written so far or, when nothing was, with EINTR.
  struct sigaction action {
  }, saved{};
  action.sa_handler = Interrupted;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  g_Signals = 0;
  {
    StderrPipe channel;
    const int capacity = fcntl(channel.Reader(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    const std::string text(static_cast<std::size_t>(capacity) * 2 + 123, 'x');
    std::atomic<pid_t> writer{0};
    std::atomic<bool> finished{false};
    std::thread thread([&] {
      writer = static_cast<pid_t>(syscall(SYS_gettid));
      OutputDebugStringA(text.c_str());
      finished = true;
    });
    // Nobody reads: the writer fills the pipe and waits in write(). Each
    // signal ends that write; the handler has run once the call is over.
    for (int round = 0; round < 3; ++round) {
      while (!finished && (writer.load() == 0 || WaitingIn(writer.load()) != SYS_write))
        std::this_thread::yield();
      if (finished)
        break;
      pthread_kill(thread.native_handle(), SIGUSR1);
      while (g_Signals.load() == round)
        std::this_thread::yield();
    }
    // The rest, until the writer is done and the pipe is empty.
    fcntl(channel.Reader(), F_SETFL, O_NONBLOCK);
    std::string received;
    for (;;) {
      const bool done = finished.load();
      char buffer[65536];
      ssize_t got;
      while ((got = read(channel.Reader(), buffer, sizeof(buffer))) > 0)
        received.append(buffer, static_cast<std::size_t>(got));
      if (done)
        break;
      std::this_thread::yield();
    }
    thread.join();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
  }
  sigaction(SIGUSR1, &saved, nullptr);
}

// Writes to a channel whose reader has gone; exits 0 when the process lives
// on with errno, the pending signals and the signal mask as they were.
[[noreturn]] void WriteToNobody() {
  signal(SIGPIPE, SIG_DFL);
  StderrPipe channel;
  channel.CloseReader();
  errno = ENOENT;
  OutputDebugStringA("to nobody\n");
  OutputDebugStringW(u"to nobody\n");
  const int kept = errno;
  sigset_t pending;
  sigset_t mask;
  sigpending(&pending);
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  const bool clean =
      kept == ENOENT && !sigismember(&pending, SIGPIPE) && !sigismember(&mask, SIGPIPE);
  std::_Exit(clean ? 0 : 1);
}

TEST(DebuggerOutput, AReaderThatHasGoneDoesNotEndTheProcess) {
  EXPECT_EXIT(WriteToNobody(), testing::ExitedWithCode(0), "");
}

} // namespace
