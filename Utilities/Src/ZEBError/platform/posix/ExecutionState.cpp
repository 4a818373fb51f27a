// SetThreadExecutionState over logind inhibitors. A Windows thread's
// continuous requirement lasts until that thread sets another state or ends;
// here it is a logind block inhibitor whose file descriptor the thread owns.
#include "../Platform.h"
#include "SdBus.h"

#include <fcntl.h>
#include <unistd.h>

namespace zeb::platform {

namespace {

constexpr EXECUTION_STATE kRequirements =
    ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED;

// What a requirement holds off: idle sleep (and the idle action) for the
// system, the idle blanking for the display.
const char *InhibitorFor(EXECUTION_STATE requirements) {
  if (requirements & ES_SYSTEM_REQUIRED)
    return "idle:sleep";
  if (requirements & ES_DISPLAY_REQUIRED)
    return "idle";
  return nullptr;
}

// A new inhibitor from logind as a descriptor of our own (close-on-exec, so
// that started programs do not keep it), or -1.
int TakeInhibitor(const char *what) {
#if ZEB_HAVE_SDBUS
  const sdbus::Deadline deadline = sdbus::Deadline::ForCall();
  sdbus::Bus bus = sdbus::OpenSystemBus("zeberror-sleep", deadline);
  if (!bus)
    return -1;
  sdbus::Error error;
  sdbus::Message reply;
  if (sdbus::CallMethod(bus.get(), deadline, "org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager", "Inhibit", error.get(), &reply, "ssss",
                        what, sdbus::ProgramName(), "Work in progress", "block") < 0)
    return -1;
  int fd = -1;
  if (sd_bus_message_read(reply.get(), "h", &fd) < 0 || fd < 0)
    return -1;
  // The reply owns fd and closes it with the message.
  return fcntl(fd, F_DUPFD_CLOEXEC, 3);
#else
  (void)what; // no libsystemd: there is no logind to ask
  return -1;
#endif
}

struct ThreadState {
  EXECUTION_STATE flags = ES_CONTINUOUS;
  const char *what = nullptr; // what the held inhibitor covers
  int inhibitor = -1;

  void Release() {
    if (inhibitor >= 0)
      close(inhibitor);
    inhibitor = -1;
    what = nullptr;
  }
  // A thread's requirement ends with the thread.
  ~ThreadState() { Release(); }
};

thread_local ThreadState t_State;

} // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE esFlags) {
  ThreadState &state = t_State;
  const EXECUTION_STATE previous = state.flags;
  // Without ES_CONTINUOUS Windows only resets the idle timers once; there is
  // nothing lasting to change.
  if (!(esFlags & ES_CONTINUOUS))
    return previous;
  const char *what = InhibitorFor(esFlags & kRequirements);
  if (!what) {
    state.Release();
  } else if (what != state.what) {
    // The new hold is taken before the old one goes, so that there is no gap.
    const int inhibitor = TakeInhibitor(what);
    if (inhibitor < 0)
      return 0;
    state.Release();
    state.inhibitor = inhibitor;
    state.what = what;
  }
  state.flags = ES_CONTINUOUS | (esFlags & kRequirements);
  return previous;
}

} // namespace zeb::platform
