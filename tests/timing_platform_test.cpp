// The Linux stand-ins behind the timer log: opening the log under the
// temporary folder, formatting with a count, and the clock texts.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zeb::platform;

// Another user's id: the owner of what a hostile user could plant.
constexpr uid_t kOtherUser = 65534;

// Every entry below a folder, as lstat sees it, with the contents of the
// regular files: a refused log leaves it exactly as it was.
std::map<std::string, std::string> Snapshot(const fs::path &root) {
  // The key is the path; the value packs mode, owner and link count from lstat, so a link is
  // recorded as itself and a new hard link shows as a changed count, then the bytes of a regular
  // file. Equal snapshots mean no entry was added, removed, re-owned, re-permissioned or
  // rewritten.
  std::map<std::string, std::string> tree;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::string state = std::to_string(info.st_mode) + ":" + std::to_string(info.st_uid) + ":" +
                        std::to_string(info.st_nlink) + ":";
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      state += std::string(std::istreambuf_iterator<char>(in), {});
    }
    tree[entry.path().string()] = state;
  }
  return tree;
}

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder as TMPDIR, restored afterwards.
class LogFile : public ::testing::Test {
protected:
  // TMPDIR is saved because Open sets it for the whole process; TearDown puts it back or removes
  // it.
  void SetUp() override {
    const char *saved = std::getenv("TMPDIR");
    m_SavedTmpdir = saved ? std::optional<std::string>(saved) : std::nullopt;
    // mkdtemp replaces the XXXXXX with a unique name and creates that folder, so each test gets
    // its own root.
    std::string pattern = (fs::temp_directory_path() / "zeblogfile-XXXXXX").string();
    m_Root = mkdtemp(pattern.data());
    m_Temp = m_Root / "temp";
    fs::create_directories(m_Temp);
  }
  void TearDown() override {
    if (m_SavedTmpdir)
      setenv("TMPDIR", m_SavedTmpdir->c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(m_Root);
  }
  // Creates Tarvo_Temp/BurnLogs under `temp`, private to this user.
  static fs::path MakeLogFolder(const fs::path &temp) {
    const fs::path folder = temp / "Tarvo_Temp" / "BurnLogs";
    fs::create_directories(folder);
    // Both levels get 0755, writable only by their owner; each refusing case below changes one
    // thing from this state.
    fs::permissions(temp / "Tarvo_Temp", fs::perms(0755));
    fs::permissions(folder, fs::perms(0755));
    return folder;
  }
  static std::FILE *Open(const std::string &tmpdir) {
    setenv("TMPDIR", tmpdir.c_str(), 1);
    // The folder names are passed in order below TMPDIR, which was set just above, followed by the
    // file name.
    return OpenLogFile({"Tarvo_Temp", "BurnLogs"}, "TarvoTimer.log");
  }
  // Opens the log with `tmpdir`, appends a line and checks that it landed in
  // `expected` after what was there.
  static void ExpectLogIn(const std::string &tmpdir, const fs::path &expected) {
    // A log not yet there counts as empty, so the check is that exactly "line\n" was appended to
    // whatever was there.
    const std::string before = fs::exists(expected) ? ReadAll(expected) : "";
    std::FILE *log = Open(tmpdir);
    ASSERT_NE(log, nullptr);
    // Not inherited by programs the process runs, and writes that block.
    EXPECT_TRUE(fcntl(fileno(log), F_GETFD) & FD_CLOEXEC);
    EXPECT_FALSE(fcntl(fileno(log), F_GETFL) & O_NONBLOCK);
    std::fputs("line\n", log);
    std::fclose(log);
    EXPECT_EQ(ReadAll(expected), before + "line\n");
  }

  std::optional<std::string> m_SavedTmpdir;
  fs::path m_Root, m_Temp;
};

// lchown changes a link itself, not what it points to; owner and group are both set to `user`.
void Chown(const fs::path &path, uid_t user) { ASSERT_EQ(lchown(path.c_str(), user, user), 0); }

TEST_F(LogFile, OpensOnlyWhatNoOtherUserCouldHavePlanted) {
  if (geteuid() != 0)
    GTEST_SKIP() << "planting files of another user needs root";
  struct Case {
    const char *what;
    void (*plant)(const fs::path &temp, const fs::path &log);
    // true: the log must open and take an appended line; false: Open must return null and leave
    // the whole root unchanged.
    bool opens;
  } const cases[] = {
      {"private folders, no log yet", [](const fs::path &, const fs::path &) {}, true},
      {"private folders, the user's log",
       [](const fs::path &, const fs::path &log) { std::ofstream(log) << "earlier\n"; }, true},
      {"the folder reached through the user's own link",
       [](const fs::path &temp, const fs::path &) {
         // Tarvo_Temp becomes a link the user made to the user's own folder, which is still
         // accepted.
         fs::rename(temp / "Tarvo_Temp", temp / "elsewhere");
         fs::create_directory_symlink(temp / "elsewhere", temp / "Tarvo_Temp");
       },
       true},
      {"Tarvo_Temp of another user",
       [](const fs::path &temp, const fs::path &) { Chown(temp / "Tarvo_Temp", kOtherUser); },
       false},
      {"BurnLogs of another user, the log theirs and world-writable",
       [](const fs::path &, const fs::path &log) {
         // BurnLogs and the log both belong to the other user, and the log may be written by
         // anyone.
         Chown(log.parent_path(), kOtherUser);
         std::ofstream(log) << "theirs\n";
         Chown(log, kOtherUser);
         fs::permissions(log, fs::perms(0666));
       },
       false},
      {"BurnLogs writable by the group",
       [](const fs::path &, const fs::path &log) {
         // Only the group write bit differs from the passing cases, and that alone must lead to
         // refusal.
         fs::permissions(log.parent_path(), fs::perms(0775));
       },
       false},
      {"Tarvo_Temp writable by all, sticky",
       [](const fs::path &temp, const fs::path &) {
         // The sticky bit does not make a folder that anyone may write into acceptable.
         fs::permissions(temp / "Tarvo_Temp", fs::perms(01777));
       },
       false},
      {"the log a link to an existing file",
       [](const fs::path &temp, const fs::path &log) {
         std::ofstream(temp / "bashrc") << "keep\n";
         fs::create_symlink(temp / "bashrc", log);
       },
       false},
      {"the log a link to nothing yet",
       [](const fs::path &temp, const fs::path &log) {
         // A dangling link: writing through it would create the target, which the snapshot would
         // show.
         fs::create_symlink(temp / "created-through-the-link", log);
       },
       false},
      {"the log a hard link to another file",
       [](const fs::path &temp, const fs::path &log) {
         std::ofstream(temp / "bashrc") << "keep\n";
         // The log is a regular file of the user with a second name, so its link count is 2.
         fs::create_hard_link(temp / "bashrc", log);
       },
       false},
      {"the log another user's file in the user's folder",
       [](const fs::path &, const fs::path &log) {
         std::ofstream(log) << "theirs\n";
         Chown(log, kOtherUser);
         fs::permissions(log, fs::perms(0666));
       },
       false},
      // Without a reader an open for writing would wait for one for ever.
      {"the log a FIFO",
       [](const fs::path &, const fs::path &log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
       false},
      {"the log a folder", [](const fs::path &, const fs::path &log) { fs::create_directory(log); },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty temp folder so nothing planted earlier carries over.
    fs::remove_all(m_Temp);
    fs::create_directory(m_Temp);
    const fs::path log = MakeLogFolder(m_Temp) / "TarvoTimer.log";
    c.plant(m_Temp, log);
    if (c.opens) {
      ExpectLogIn(m_Temp.string(), log);
    } else {
      // The whole root is compared before and after, so a refused open may neither create the log
      // nor change what a link points at.
      const auto before = Snapshot(m_Root);
      EXPECT_EQ(Open(m_Temp.string()), nullptr);
      EXPECT_EQ(Snapshot(m_Root), before);
    }
  }
}

TEST_F(LogFile, ANewLogIsWritableByTheUserOnlyWhateverTheUmask) {
  const fs::path log = MakeLogFolder(m_Temp) / "TarvoTimer.log";
  // Expected modes: mask 0000 gives 0644, 0022 gives 0644, 0077 gives 0600.
  for (const mode_t mask : {0000, 0022, 0077}) {
    SCOPED_TRACE(mask);
    fs::remove(log);
    // The mask is changed only around the open and restored before any ASSERT can leave the loop,
    // so later code sees the original umask.
    const mode_t saved = umask(mask);
    std::FILE *stream = Open(m_Temp.string());
    umask(saved);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    struct stat info {};
    ASSERT_EQ(stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644 & ~mask);
  }
}

TEST_F(LogFile, TheTemporaryFolderIsAnyPathOfBytes) {
  // Not UTF-8, and longer than a Windows path buffer.
  const fs::path latin1 = m_Root / "B\xFCr\xF6";
  MakeLogFolder(latin1);
  ExpectLogIn(latin1.string(), latin1 / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log");
  // Two folder names of 200 and 100 characters below the root.
  const fs::path deep = m_Root / std::string(200, 'a') / std::string(100, 'b');
  MakeLogFolder(deep);
  ExpectLogIn(deep.string(), deep / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log");
  // A folder that does not exist: no log.
  EXPECT_EQ(Open((m_Root / "none").string()), nullptr);
}

TEST_F(LogFile, NoTemporaryFolderMeansTheWorkingFolder) {
  // Longer than any path: there is no temporary folder.
  const fs::path here = fs::current_path();
  MakeLogFolder(m_Root);
  fs::current_path(m_Root);
  // A slash plus PATH_MAX characters is longer than PATH_MAX, so TMPDIR cannot name a folder and
  // the log is expected below the working folder.
  ExpectLogIn("/" + std::string(PATH_MAX, 'd'),
              m_Root / "Tarvo_Temp" / "BurnLogs" / "TarvoTimer.log");
  // A failed ASSERT in ExpectLogIn returns only from that helper, so the working folder is still
  // restored here.
  fs::current_path(here);
}

// Variadic wrapper, since _vsnprintf takes a va_list.
int Format(char *buffer, std::size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

TEST(Vsnprintf, WritesAtMostCountCharactersWithTheMicrosoftResults) {
  struct Case {
    const char *text;
    int result;
    const char *buffer; // the 8 characters after the call, '#' untouched
  } const cases[] = {
      {"abc", 3, "abc\0####"},
      {"abcde", 5, "abcde###"}, // exactly the count: no terminator
      {"abcdefgh", -1, "abcde###"},
  };
  // Each case writes with a count of 5 into 8 bytes prefilled with '#': "abc" fits and gets a
  // terminator, "abcde" fills the count and returns 5 with none, "abcdefgh" returns -1 after its
  // first 5 characters.
  for (const Case &c : cases) {
    char buffer[8];
    std::fill(buffer, buffer + 8, '#');
    EXPECT_EQ(Format(buffer, 5, "%s", c.text), c.result) << c.text;
    EXPECT_EQ(std::string(buffer, 8), std::string(c.buffer, 8)) << c.text;
  }
  // A longer text than the stack fallback holds.
  std::string big(2000, '#');
  // 1500 characters with a count of 1000 return -1; exactly 1000 are written and the other 1000
  // '#' stay.
  EXPECT_EQ(Format(big.data(), 1000, "%s", std::string(1500, 'z').c_str()), -1);
  EXPECT_EQ(big, std::string(1000, 'z') + std::string(1000, '#'));
}

TEST(ClockTexts, AreEightCharactersOfDateAndTime) {
  char date[16], time[16];
  // Each call returns the buffer it was given; 16 bytes leave room for the 8 characters and the
  // terminator.
  EXPECT_EQ(_strdate(date), date);
  EXPECT_EQ(_strtime(time), time);
  // The date is month, day and a two-digit year.
  EXPECT_TRUE(std::regex_match(date, std::regex("(0[1-9]|1[0-2])/[0-3][0-9]/[0-9]{2}"))) << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << time;
}

} // namespace
