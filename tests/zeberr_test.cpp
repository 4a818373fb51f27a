#include "CodeArgument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#if defined(_WIN32)
#define popen _popen
#define pclose _pclose
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

TEST(ZeberrArguments, AcceptedForms) {
  const std::pair<const char *, std::uint32_t> cases[] = {
      {"0xC201001B", 0xC201001B},
      {"0xc201001b", 0xC201001B},
      {"C201001B", 0xC201001B},
      {"c2010025", 0xC2010025},
      {"80004005", 0x80004005},
      {"3254845467", 0xC201001B},
      {"-1040121829", 0xC201001B},
      {"-1040187365", 0xC200001B},
      {"0", 0},
      {"27", 27},
      {"-2147483648", 0x80000000},
      {"4294967295", 0xFFFFFFFF},
      {"0x0", 0},
      {"E_FILE_NOT_FOUND", 0xC201001B},
      {"e_file_not_found", 0xC201001B},
      {"1b", 0x1B},
      {"00000000000000000005", 5}, // leading zeros: decimal, whatever the length
      {"-000000000001040121829", 0xC201001B},
      {"-0", 0},
  };
  for (auto [text, code] : cases) {
    zeberr::ParsedCode parsed = zeberr::ParseCodeArgument(text);
    EXPECT_EQ(parsed.error, "") << text;
    EXPECT_EQ(parsed.code, code) << text;
  }
  EXPECT_EQ(zeberr::ParseCodeArgument("DSPROJECT_E_INVALID_ID").code,
            *zeberr::CodeOfName("DSPROJECT_E_INVALID_ID"));
}

TEST(ZeberrArguments, RejectedFormsSayWhy) {
  const std::pair<const char *, const char *> cases[] = {
      {"", "empty"},
      {"0x", "needs hexadecimal digits"},
      {"0xC201001BA", "more than 8"},
      {"C201001BA", "more than 8"},
      {"0xZZ", "not a hexadecimal"},
      {"4294967296", "above the 32-bit range"},
      {"99999999999999999999999", "above the 32-bit range"},
      {"000000000004294967296", "above the 32-bit range"},
      {"-0000000000002147483649", "below the 32-bit range"},
      {"-2147483649", "below the 32-bit range"},
      {"-", "not a negative"},
      {"E_NO_SUCH_ERROR", "not the name of a catalogued error"},
      {"Fehler\xC3\xA4", "neither a number nor an error name"},
      {"a\x01", "\\x01"},
  };
  for (auto [text, why] : cases) {
    std::string error = zeberr::ParseCodeArgument(text).error;
    EXPECT_NE(error.find(why), std::string::npos) << "'" << text << "' gave: " << error;
  }
}

struct RunResult {
  int status;
  std::string out;
};

RunResult RunZeberr(const std::string &args) {
#if defined(_WIN32)
  // cmd.exe takes the outer quotes off the whole line. The suite's Wine
  // runs English unless a test sets its locale.
  std::string command = "\"\"" + std::string(ZEBERR_EXE) + "\" " + args + " 2>&1\"";
#else
  // Under the C locale: messages, which other locales add, are not checked here.
  std::string command = "LC_ALL=C " + std::string(ZEBERR_EXE) + " " + args + " 2>&1";
#endif
  RunResult run{-1, {}};
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    run.out.append(buf, n);
  int status = pclose(pipe);
#if defined(_WIN32)
  run.status = status;
#else
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return run;
}

TEST(ZeberrTool, ExitStatusTellsWhetherEveryCodeWasFound) {
  RunResult found = RunZeberr("0xC201001B E_TQBURNER_OPEN_TRAY");
  EXPECT_EQ(found.status, 0);
  EXPECT_NE(found.out.find("C201001B  E_FILE_NOT_FOUND\n"), std::string::npos) << found.out;
  EXPECT_NE(found.out.find("C201016E  E_TQBURNER_OPEN_TRAY\n"), std::string::npos) << found.out;

  RunResult missing = RunZeberr("0xC2010025 0xC201001B");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("C2010025  c2010025\n"), std::string::npos) << missing.out;
}

TEST(ZeberrTool, UsageErrorsExitTwoWithOneLine) {
  for (const char *args : {"--bogus", "", "''", "0x", "--list 0x1", "NOT_A_NAME"}) {
    RunResult run = RunZeberr(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out.rfind("zeberr: ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  }
}

TEST(ZeberrTool, ListAndJsonCoverTheCatalogue) {
  RunResult list = RunZeberr("--list");
  EXPECT_EQ(list.status, 0);
  size_t lines = 0;
  for (char c : list.out)
    lines += c == '\n';
  EXPECT_EQ(lines, 305u);

  RunResult json = RunZeberr("--json 0xC201001B -1");
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find("\"code\": \"C201001B\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"found\": false, \"name\": \"ffffffff\""), std::string::npos)
      << json.out;
}

#if !defined(_WIN32)
// Where a run's standard output goes when it cannot be written.
enum class Sink { Closed, DiskFull, ReaderGone };

struct SinkRun {
  int status;
  std::string err;
};

// Runs zeberr with its standard output in the given state and SIGPIPE
// ignored, so that a write to a pipe without a reader fails with EPIPE
// instead of killing the process. Standard error is collected.
SinkRun RunIntoSink(Sink sink, const std::vector<std::string> &args) {
  SinkRun run{-1, {}};
  int err[2], out[2] = {-1, -1};
  if (pipe2(err, O_CLOEXEC) != 0)
    return run;
  if (sink == Sink::ReaderGone) {
    if (pipe2(out, O_CLOEXEC) != 0)
      return run;
    close(out[0]);
  }
  std::vector<char *> argv{const_cast<char *>(ZEBERR_EXE)};
  for (const std::string &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  // Messages of the C locale (the first of two settings of a name wins).
  std::vector<char *> envp{const_cast<char *>("LC_ALL=C")};
  for (char **e = environ; *e; ++e)
    envp.push_back(*e);
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN); // stays ignored across exec
    dup2(err[1], 2);
    if (sink == Sink::Closed) {
      close(1);
    } else if (sink == Sink::DiskFull) {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
    } else {
      dup2(out[1], 1);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(126);
  }
  close(err[1]);
  if (out[1] >= 0)
    close(out[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(err[0], buf, sizeof buf)) > 0)
    run.err.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

TEST(ZeberrTool, LostOutputIsAWriteErrorNotSuccess) {
  struct Case {
    Sink sink;
    const char *name, *reason;
  };
  const Case sinks[] = {{Sink::Closed, "closed", "Bad file descriptor"},
                        {Sink::DiskFull, "/dev/full", "No space left on device"},
                        {Sink::ReaderGone, "pipe without reader", "Broken pipe"}};
  // A short answer that sits in the buffer until exit, one that overflows it
  // while printing, the help, and messages looked up in another language (its
  // run's pipe may take the closed descriptor's number).
  const std::vector<std::vector<std::string>> runs = {
      {"0xC201001B"}, {"--list"},     {"--json", "--list"},
      {"--help"},     {"0xC2010025"}, {"--lang", "de-DE", "0xC201001B"}};
  for (const Case &c : sinks) {
    for (const std::vector<std::string> &args : runs) {
      SCOPED_TRACE(std::string(c.name) + " " + args[0]);
      SinkRun run = RunIntoSink(c.sink, args);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.err, std::string("zeberr: write error: ") + c.reason + "\n");
    }
  }
}

TEST(ZeberrTool, ClosedOutputIsNoErrorWhenNothingIsPrintedThere) {
  SinkRun run = RunIntoSink(Sink::Closed, {"--bogus"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("zeberr: unknown option", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("write error"), std::string::npos) << run.err;
}
#endif

} // namespace
