#include "CodeArgument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#if defined(_WIN32)
#define popen _popen
#define pclose _pclose
#else
#include <sys/wait.h>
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

} // namespace
