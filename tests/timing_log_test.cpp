// The timer log's states, each in a fresh process: folder present, absent,
// created too late, a failed open, a temporary folder that cannot be had, and
// on Linux what another user of a shared temporary folder could plant.
#include "TimerTesting.h"

#include <cstdlib>

#if !defined(_WIN32)
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
  // On Linux `prefix` comes before the child's command line (setpriv).
  std::string RunChild(const std::string &tmpdir, const char *argument = "",
                       [[maybe_unused]] const std::string &prefix = "") {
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
    const std::string command = "cd '" + m_Work.string() + "' && TMPDIR='" + tmpdir + "' " +
                                prefix + " '" + TIMING_LOG_CHILD + "' " + argument + " 2>'" +
                                errors.string() + "'";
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
#else
  // A temporary folder longer than any path cannot be had: the log folder is
  // looked for relative to the working folder.
  fs::create_directories(Folder(m_Work));
  const std::string overlong = "/" + std::string(PATH_MAX, 'd');
  EXPECT_EQ(RunChild(overlong), kLines);
  EXPECT_EQ(ReadFile(Log(m_Work)), kLines);
#endif
}

#if defined(_WIN32)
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
#else
TEST_F(LogStates, AnyPathOfBytesIsATemporaryFolder) {
  // Not UTF-8, and longer than a Windows path buffer.
  for (const fs::path &temp :
       {m_Temp / "B\xFCr\xF6", m_Temp / std::string(200, 'a') / std::string(100, 'b')}) {
    fs::create_directories(Folder(temp));
    EXPECT_EQ(RunChild(temp.string()), kLines);
    EXPECT_EQ(ReadFile(Log(temp)), kLines) << temp;
  }
}

TEST_F(LogStates, TheLogIsNotInheritedByProgramsTheProcessRuns) {
  fs::create_directories(Folder(m_Temp));
  // The started program finds no descriptor of the log: it names none.
  EXPECT_EQ(RunChild(m_Temp.string(), "list-inherited"), kLines);
  EXPECT_EQ(ReadFile(Log(m_Temp)), kLines);
}

// Two users of one temporary folder: the victim runs the child, the other
// user planted what they could beforehand (the test runs as root and hands
// each planted thing to its owner).
constexpr uid_t kVictim = 64999;
constexpr uid_t kOther = 65534;

void Own(const fs::path &path, uid_t user, int mode = -1) {
  ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
  if (mode >= 0)
    fs::permissions(path, fs::perms(mode));
}

TEST_F(LogStates, NothingAnotherUserPlantedIsUsed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "two users need root to set up";
  const std::string asVictim = "setpriv --reuid=" + std::to_string(kVictim) +
                               " --regid=" + std::to_string(kVictim) + " --clear-groups";
  // The victim reaches the child program, the working folder and the temporary folder.
  // (The scratch folder may lie in this test program's own private folder.)
  for (const fs::path &folder : {m_Root.parent_path(), m_Root})
    fs::permissions(folder, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
  struct Case {
    const char *what;
    // Plants under the log folder of `temp`; `home` is a folder of the victim's.
    void (*plant)(const fs::path &folder, const fs::path &home);
    // What must stay as it is (empty: nothing to check) and its content.
    const char *kept;
    const char *content;
  } const cases[] = {
      {"the other user's folders with a log that anyone may write",
       [](const fs::path &folder, const fs::path &) {
         Own(folder.parent_path(), kOther, 0777);
         Own(folder, kOther, 0777);
         std::ofstream(folder / "TarvoTimer.log") << "theirs\n";
         Own(folder / "TarvoTimer.log", kOther, 0666);
       },
       "Tarvo_Temp/BurnLogs/TarvoTimer.log", "theirs\n"},
      {"a link to the victim's own file",
       [](const fs::path &folder, const fs::path &home) {
         Own(folder.parent_path(), kVictim, 0755);
         Own(folder, kVictim, 0755);
         fs::create_symlink(home / ".bashrc", folder / "TarvoTimer.log");
         Own(folder / "TarvoTimer.log", kOther);
       },
       "home/.bashrc", "keep\n"},
      {"a link to a file not yet there",
       [](const fs::path &folder, const fs::path &home) {
         Own(folder.parent_path(), kVictim, 0755);
         Own(folder, kVictim, 0755);
         fs::create_symlink(home / "planted", folder / "TarvoTimer.log");
         Own(folder / "TarvoTimer.log", kOther);
       },
       "", ""},
      {"a FIFO that no one reads",
       [](const fs::path &folder, const fs::path &) {
         Own(folder.parent_path(), kVictim, 0755);
         Own(folder, kVictim, 0755);
         ASSERT_EQ(mkfifo((folder / "TarvoTimer.log").c_str(), 0666), 0);
         Own(folder / "TarvoTimer.log", kOther, 0666);
       },
       "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(m_Temp);
    const fs::path home = m_Temp / "home";
    fs::create_directories(home);
    std::ofstream(home / ".bashrc") << "keep\n";
    Own(home, kVictim, 0755);
    Own(home / ".bashrc", kVictim, 0644);
    fs::create_directories(Folder(m_Temp));
    c.plant(Folder(m_Temp), home);
    // Every text still reaches the debugger, and the child never waits.
    EXPECT_EQ(RunChild(m_Temp.string(), "", "timeout 20 " + asVictim), kLines);
    if (*c.kept) {
      EXPECT_EQ(ReadFile(m_Temp / c.kept), c.content);
    }
    EXPECT_FALSE(fs::exists(home / "planted"));
  }
  // Root's folder holding the victim's: the log is written, and is the victim's.
  fs::remove_all(m_Temp);
  fs::create_directories(Folder(m_Temp));
  Own(Folder(m_Temp).parent_path(), 0, 0755);
  Own(Folder(m_Temp), kVictim, 0700);
  EXPECT_EQ(RunChild(m_Temp.string(), "", asVictim), kLines);
  EXPECT_EQ(ReadFile(Log(m_Temp)), kLines);
  struct stat info {};
  ASSERT_EQ(stat(Log(m_Temp).c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kVictim);
}
#endif

} // namespace
