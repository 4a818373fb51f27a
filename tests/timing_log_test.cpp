// The timer log's states, each in a fresh process: folder present, absent,
// created too late, a failed open, and a temporary folder that cannot be had.
#include "TimerTesting.h"

#include <cstdlib>

namespace {

using namespace timer_testing;

const char kLines[] = "one\n"
                      "$$$$ StartTimer: Id:1 copy\n"
                      "$$$$ EndTimer  : Id:1     1.50 (secs) done\n"
                      "50% two\n";

// Paths below a scratch folder of this test.
class LogStates : public ::testing::Test {
protected:
  void SetUp() override {
    m_Root = test_platform::MakeScratchFolder("zebtimerlog");
    m_Temp = m_Root / "temp";
    m_Work = m_Root / "work";
    fs::create_directories(m_Temp);
    fs::create_directories(m_Work);
  }
  void TearDown() override { fs::remove_all(m_Root); }

  fs::path Folder(const fs::path &under) const { return under / "Tarvo_Temp" / "BurnLogs"; }
  fs::path Log(const fs::path &under) const { return Folder(under) / "TarvoTimer.log"; }

  // Runs the child with a temporary folder and working folder; returns its
  // debugger output (which the child writes to its standard error).
  std::string RunChild(const std::string &tmpdir, const char *argument = "") {
    const fs::path errors = m_Root / "stderr";
#if defined(_WIN32)
    // The child inherits TMP and the working folder; cmd.exe takes the outer
    // quotes off the whole line.
    const fs::path here = fs::current_path();
    fs::current_path(m_Work);
    const char *saved = std::getenv("TMP");
    const std::string savedTmp = saved ? saved : "";
    test_platform::SetTemporaryFolder(tmpdir);
    const std::string command = "\"\"" + std::string(TIMING_LOG_CHILD) + "\" " + argument +
                                " 2>\"" + errors.string() + "\"\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    test_platform::SetTemporaryFolder(savedTmp);
    fs::current_path(here);
#else
    const std::string command = "cd '" + m_Work.string() + "' && TMPDIR='" + tmpdir + "' '" +
                                TIMING_LOG_CHILD + "' " + argument + " 2>'" + errors.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
#endif
    std::ifstream in(errors, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_Root, m_Temp, m_Work;
};

TEST_F(LogStates, FolderPresentAppendsAfterEarlierContentAndFlushesAtExit) {
  fs::create_directories(Folder(m_Temp));
  std::ofstream(Log(m_Temp)) << "earlier\n";
  EXPECT_EQ(RunChild(m_Temp.string()), kLines);
  // Nothing was flushed before the process ended: detach closed the log.
  EXPECT_EQ(ReadFile(Log(m_Temp)), std::string("earlier\n") + kLines);
}

TEST_F(LogStates, FolderPresentCreatesTheFile) {
  fs::create_directories(Folder(m_Temp));
#if defined(_WIN32)
  // The temporary folder is taken in its long form.
  EXPECT_EQ(RunChild((m_Temp / "." / "").string()), kLines);
#else
  // The temporary folder is taken in its long form, through links and dots.
  fs::create_directory_symlink(m_Temp, m_Root / "link");
  EXPECT_EQ(RunChild((m_Root / "link" / "." / "").string()), kLines);
#endif
  EXPECT_EQ(ReadFile(Log(m_Temp)), kLines);
}

#if defined(_WIN32)
TEST_F(LogStates, TheLogIsTextWithCrLfLineEnds) {
  fs::create_directories(Folder(m_Temp));
  EXPECT_EQ(RunChild(m_Temp.string()), kLines);
  std::ifstream in(Log(m_Temp), std::ios::binary);
  const std::string raw(std::istreambuf_iterator<char>(in), {});
  std::string expected;
  for (char c : std::string(kLines))
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(raw, expected);
}
#endif

TEST_F(LogStates, FolderAbsentThenCreatedWritesNoFileAllProcessLong) {
  EXPECT_EQ(RunChild(m_Temp.string(), "create-folder"), kLines);
  EXPECT_TRUE(fs::is_directory(Folder(m_Temp)));
  EXPECT_FALSE(fs::exists(Log(m_Temp)));
}

TEST_F(LogStates, OpenFailureLeavesTheDebuggerOnly) {
  fs::create_directories(Log(m_Temp)); // a folder where the file should be
  EXPECT_EQ(RunChild(m_Temp.string()), kLines);
  EXPECT_TRUE(fs::is_directory(Log(m_Temp)));
  EXPECT_TRUE(fs::is_empty(Log(m_Temp)));
}

TEST_F(LogStates, NoTemporaryFolderMeansTheWorkingFolder) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows always has a temporary folder: TMP, TEMP, the profile or "
                  "the Windows folder";
#endif
  // A temporary folder longer than a path buffer cannot be had: the log
  // folder is looked for relative to the working folder.
  fs::create_directories(Folder(m_Work));
  const std::string overlong = "/" + std::string(300, 'd');
  EXPECT_EQ(RunChild(overlong), kLines);
  EXPECT_EQ(ReadFile(Log(m_Work)), kLines);
}

TEST_F(LogStates, AnOverlongLogPathOpensNothing) {
  // The temporary folder fits in a path buffer, the log's path under it does
  // not: no log is opened anywhere.
  fs::path deep = m_Temp;
  while (deep.string().size() < 245)
    deep /= "d";
  fs::create_directories(deep);
  EXPECT_EQ(RunChild(deep.string()), kLines);
  for (const auto &entry : fs::recursive_directory_iterator(m_Root))
    EXPECT_NE(entry.path().filename(), "TarvoTimer.log") << entry.path();
}

} // namespace
