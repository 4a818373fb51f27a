// SystemParametersInfoW for the screen-saver flag, over the freedesktop
// screen-saver service on the session bus. Windows keeps one flag per desktop;
// here the process holds at most one inhibition cookie, taken when the flag is
// cleared and given back when it is set again.
#include "../Platform.h"
#include "SdBus.h"

#include <mutex>
#include <new>
#include <utility>

namespace zeb::platform {

#if ZEB_HAVE_SDBUS

namespace {

constexpr const char *kService = "org.freedesktop.ScreenSaver";
constexpr const char *kPath = "/org/freedesktop/ScreenSaver";
constexpr const char *kInterface = "org.freedesktop.ScreenSaver";

// The process's inhibition. The services drop an inhibition when the
// connection that took it closes, so that connection stays open while the
// cookie is held and is closed as soon as it is given back.
struct Inhibition {
  std::mutex lock;
  sdbus::Bus bus;
  std::uint32_t cookie = 0;
};

// Disable reads the flag and then clears it: two calls that each may wait for
// the bus. When the read has waited out its whole deadline, the set that
// follows on the same thread does not wait for that bus again, so that a hung
// bus costs the pair one bound, not two. Every set takes the mark.
thread_local bool t_ReadUnanswered = false;

bool TakeReadUnanswered() noexcept { return std::exchange(t_ReadUnanswered, false); }

Inhibition &TheInhibition() {
  // Never destroyed: an inhibition still held when the library goes away
  // stays in force until the process ends, as the Windows setting would. It
  // lives in the library's static storage, not on the heap, so that a library
  // unloaded with nothing held leaves nothing behind.
  alignas(Inhibition) static unsigned char storage[sizeof(Inhibition)];
  static Inhibition *inhibition = new (storage) Inhibition;
  return *inhibition;
}

// True when the screen-saver service has an owner on the session bus.
bool ServicePresent() {
  const sdbus::Deadline deadline = sdbus::Deadline::ForCall();
  sdbus::Bus bus = sdbus::OpenSessionBus("zeberror-screensaver-query", deadline);
  sdbus::Error error;
  sdbus::Message reply;
  if (!bus || sdbus::CallMethod(bus.get(), deadline, "org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                error.get(), &reply, "s", kService) < 0) {
    t_ReadUnanswered = deadline.Passed();
    return false;
  }
  int hasOwner = 0;
  return sd_bus_message_read(reply.get(), "b", &hasOwner) >= 0 && hasOwner;
}

BOOL Inhibit(Inhibition &state) {
  if (state.bus)
    return TRUE; // already inactive for this process
  const sdbus::Deadline deadline = sdbus::Deadline::ForCall();
  sdbus::Bus bus = sdbus::OpenSessionBus("zeberror-screensaver", deadline);
  sdbus::Error error;
  sdbus::Message reply;
  if (!bus ||
      sdbus::CallMethod(bus.get(), deadline, kService, kPath, kInterface, "Inhibit", error.get(),
                        &reply, "ss", sdbus::ProgramName(), "Work in progress") < 0)
    return FALSE;
  std::uint32_t cookie = 0;
  if (sd_bus_message_read(reply.get(), "u", &cookie) < 0)
    return FALSE; // closing the connection drops whatever the service holds for it
  state.bus = std::move(bus);
  state.cookie = cookie;
  return TRUE;
}

BOOL UnInhibit(Inhibition &state) {
  if (!state.bus)
    return TRUE; // nothing held: already active for this process
  sdbus::Error error;
  sdbus::CallMethod(state.bus.get(), sdbus::Deadline::ForCall(), kService, kPath, kInterface,
                    "UnInhibit", error.get(), nullptr, "u", state.cookie);
  // Even when the call failed (service gone, process forked), closing the
  // connection ends the inhibition at the service.
  state.bus.reset();
  state.cookie = 0;
  return TRUE;
}

} // namespace

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void *pvParam, UINT /*fWinIni*/) {
  Inhibition &state = TheInhibition();
  switch (uiAction) {
  case SPI_GETSCREENSAVEACTIVE: {
    if (!pvParam)
      return FALSE;
    std::lock_guard guard(state.lock);
    t_ReadUnanswered = false;
    if (state.bus) {
      *static_cast<BOOL *>(pvParam) = FALSE;
      return TRUE;
    }
    if (!ServicePresent())
      return FALSE;
    *static_cast<BOOL *>(pvParam) = TRUE;
    return TRUE;
  }
  case SPI_SETSCREENSAVEACTIVE: {
    const bool readUnanswered = TakeReadUnanswered();
    std::lock_guard guard(state.lock);
    if (uiParam)
      return UnInhibit(state);
    return readUnanswered && !state.bus ? FALSE : Inhibit(state);
  }
  default:
    return FALSE;
  }
}

#else // no libsystemd: there is no screen-saver service to ask

BOOL SystemParametersInfoW(UINT, UINT, void *, UINT) { return FALSE; }

#endif

} // namespace zeb::platform
