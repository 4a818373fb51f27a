// Support of the stress test: the expected results of the lookups, computed
// before any thread starts, the thread locales of the Linux stand-ins (the
// test links its own copy of them, as the library keeps its copy hidden), and
// the timer log.
#pragma once

#include "ComTestSupport.h"
#include "TimerLogUnits.h"
#include "TimerTesting.h"

#include <ZEBError/ZEBError.h>

#include "messages/ConversionCodePage.h"
#include "messages/MessageTables.h"

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace stress {

using zeb::platform::LCID;
using zeb::platform::WCHAR;

// The process language is German; each thread takes one of these locales.
inline constexpr LCID kThreadLocales[] = {0x0804, 0x0404, 0x0407, 0x0405,
                                          0x0408, 0x040D, 0x0401, 0x040C};

inline std::u16string Copy(const unsigned short *text) {
  return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : u"(null)";
}
inline std::u16string Utf16(const std::string &ascii) { return {ascii.begin(), ascii.end()}; }
inline std::string Utf8(const char16_t *text) { return zeb::platform::Utf16ToUtf8(text); }
inline unsigned short *W(const char16_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<char16_t *>(text));
}

// E_FILE_NOT_FOUND: its message takes one wide string.
constexpr ZEB_ULONG kFileNotFound = 0xC201001B;

inline std::u16string Hex(ZEB_ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return std::u16string(text, text + std::strlen(text));
}

// The calling thread's locale in the test's copy of the stand-ins, and the
// lookup's conversion of the message in that locale's language.
class WhiteBoxLocale {
public:
  explicit WhiteBoxLocale(LCID locale) : lcid(locale) { zeb::platform::SetThreadLocale(locale); }
  std::u16string Convert(ZEB_ULONG code) const {
    using namespace zeb::messages;
    const MessageLanguage *language = FindMessageLanguage(static_cast<zeb::platform::LANGID>(lcid));
    const char *text = language ? FindMessageText(*language, code) : nullptr;
    WCHAR buffer[kMaxMessageBytes + 1];
    if (!text || zeb::platform::MultiByteToWideChar(ConversionCodePage(), 0, text, -1, buffer,
                                                    kMaxMessageBytes + 1) == 0)
      return u"";
    return buffer;
  }
  const LCID lcid;
};

struct Expected {
  std::vector<ZEB_ULONG> codes; // the product's range, assigned or not
  std::map<ZEB_ULONG, std::u16string> library;
  std::map<std::pair<LCID, ZEB_ULONG>, std::u16string> threads;

  const std::u16string &ThreadMessage(LCID lcid, ZEB_ULONG code) const {
    return threads.at({lcid, code});
  }
  std::u16string FileNotFound(const std::u16string &name) const {
    std::u16string text = library.at(kFileNotFound);
    return text.replace(text.find(u"%s"), 2, name);
  }

  // Computed with the stand-ins of the test; the library itself converts
  // nothing before the threads start.
  static Expected Compute() {
    Expected expected;
    WhiteBoxLocale german(0x0407);
    for (ZEB_ULONG code = 0xC2010018; code <= 0xC2010170; ++code) {
      expected.codes.push_back(code);
      std::u16string message = german.Convert(code);
      expected.library[code] = message.empty() ? Copy(ZEBGetErrorCode(code)) : message;
    }
    for (LCID lcid : kThreadLocales) {
      WhiteBoxLocale locale(lcid);
      for (ZEB_ULONG code : expected.codes)
        expected.threads[{lcid, code}] = locale.Convert(code);
    }
    return expected;
  }
};

// The process's environment, set before the library first reads it: German,
// and desktop buses that cannot be reached, so that the holds on the screen
// saver and sleep never touch the machine the test runs on.
class IsolatedProcess : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zeb-stress-session", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zeb-stress-system", 1);
  }
};
inline ::testing::Environment *const g_IsolatedProcess =
    ::testing::AddGlobalTestEnvironment(new IsolatedProcess);

// The stack's joined text is whole reports of the threads and of foo, or the
// text of an empty stack; returns the first piece that is neither.
inline std::string BrokenStackEntry(const std::string &text) {
  static const std::regex kEntry(
      "w[0-7] report [0-9]+|\\.\\\\ZEBError\\(176\\): \\*\\*\\* Error 80004005");
  if (text == "Error stack empty." || text == "Could not create error stack.")
    return {};
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (!std::regex_match(text.substr(start, end - start), kEntry))
      return text.substr(start, end - start);
  return text.substr(start);
}

// Empties the stack but for one empty report (the client clears only before
// a push), so that the server holds the same before and after.
inline void ResetErrorStack() {
  ZEBClearErrorStack();
  ZEBReportError(const_cast<unsigned short *>(reinterpret_cast<const unsigned short *>(u"")));
}

// The disable and restore counts of the screen saver and of sleep. They are
// private: the test reads them through the object's layout, which the size
// check pins.
inline std::vector<ZEB_LONG> SystemStateCounters() {
  struct Layout {
    void *vtable;
    ZEB_LONG disable[2];
    ZEB_LONG restore[2];
  };
  static_assert(sizeof(Layout) == sizeof(CZEBSystemState));
  const auto *state =
      static_cast<const Layout *>(dlsym(RTLD_DEFAULT, "_ZN15CZEBSystemState11m_SingletonE"));
  if (!state)
    return {};
  return {state->disable[0], state->disable[1], state->restore[0], state->restore[1]};
}

// The debugger output (standard error) goes nowhere for a scope: it repeats
// the log by the megabyte. Sanitizer reports keep the real standard error.
class QuietDebugger {
public:
  QuietDebugger() {
    static const int kReportFd = [] {
      int fd = dup(2);
      if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(fd)));
      return fd;
    }();
    (void)kReportFd;
    std::fflush(stderr);
    m_Saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietDebugger() {
    std::fflush(stderr);
    dup2(m_Saved, 2);
    close(m_Saved);
  }
  QuietDebugger(const QuietDebugger &) = delete;
  QuietDebugger &operator=(const QuietDebugger &) = delete;

private:
  int m_Saved;
};

inline std::size_t LogSize() {
  std::fflush(nullptr); // the library's log stream too
  std::error_code error;
  auto size = std::filesystem::file_size(timer_testing::LogFolder::LogPath(), error);
  return error ? 0 : static_cast<std::size_t>(size);
}

inline std::string ReadLog(std::size_t from) {
  std::fflush(nullptr);
  return timer_testing::ReadFile(timer_testing::LogFolder::LogPath()).substr(from);
}

} // namespace stress
