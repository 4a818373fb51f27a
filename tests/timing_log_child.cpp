// A process of its own for the timer log tests: the log is opened once per
// process, so each of its states needs a fresh one. Writes a fixed set of
// lines and exits without any flush; with "create-folder" it creates the log
// folder under $TMPDIR after the first line; with "list-inherited" it starts a
// program after the first line that names every open file it inherited from
// this process that is the timer log.
#include <ZEBError/ZEBTimer.h>

#include "DebugOutput.h"
#include "timing/TimerClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define ZEB_TEMP_VARIABLE "TMP"
#else
#define ZEB_TEMP_VARIABLE "TMPDIR"
#endif

namespace {
ZEB_ULONG g_Tick = 1000;
ZEB_ULONG Tick() { return g_Tick; }
char *S(const char *text) { return const_cast<char *>(text); }
} // namespace

int main(int argc, char **argv) {
#if defined(_WIN32)
  // The debugger output goes to the standard error stream, as on Linux.
  debug_output::Capture debugger;
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  ZEBInternal_SetTimerClock(Tick, nullptr);
  PrintTimer(S("one\n"));
  if (argc > 1 && std::strcmp(argv[1], "create-folder") == 0)
    std::filesystem::create_directories(std::filesystem::path(std::getenv(ZEB_TEMP_VARIABLE)) /
                                        "Tarvo_Temp" / "BurnLogs");
#if !defined(_WIN32)
  if (argc > 1 && std::strcmp(argv[1], "list-inherited") == 0)
    if (std::system("ls -l /proc/self/fd/ | grep TarvoTimer.log >&2") == -1)
      return 1;
#endif
  ZEBIdTimerStart(1, S("copy"));
  g_Tick += 1500;
  ZEIIdTimerEnd(1, S("done"));
  PrintTimer(S("%s\n"), "50% two");
  // An id timer still running and a step timer still open at exit write nothing.
  ZEBIdTimerStart(2, S("never ended"));
  static CZEBTimer *open = new CZEBTimer(S("never closed"));
  (void)open;
#if defined(_WIN32)
  std::fputs(debugger.Take().c_str(), stderr);
#endif
  return 0;
}
