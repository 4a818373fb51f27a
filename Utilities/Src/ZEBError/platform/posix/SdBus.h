// Small owning wrappers around sd-bus (libsystemd) for the desktop stand-ins.
// Only built when libsystemd was found (ZEB_HAVE_SDBUS).
#pragma once

#if ZEB_HAVE_SDBUS

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>

namespace zeb::platform::sdbus {

// Every call to a desktop service is bounded: one that hangs costs the caller
// at most this long, connection set-up included.
constexpr std::uint64_t kCallTimeoutUsec = 5'000'000;

struct BusCloser {
  void operator()(sd_bus *bus) const noexcept { sd_bus_close_unref(bus); }
};
// A connection of our own. sd-bus's per-thread default connections are never
// used: they would stay open after their thread ends.
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
  void operator()(sd_bus_message *message) const noexcept { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// An error filled in by a failed call, freed with the scope.
struct Error {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  Error() = default;
  Error(const Error &) = delete;
  Error &operator=(const Error &) = delete;
  ~Error() { sd_bus_error_free(&error); }
  sd_bus_error *get() noexcept { return &error; }
};

// A new connection to the user's session bus or to the system bus, or null
// when that bus cannot be reached.
Bus OpenSessionBus(const char *description) noexcept;
Bus OpenSystemBus(const char *description) noexcept;

// The short name of the running program, as the services show it.
const char *ProgramName() noexcept;

} // namespace zeb::platform::sdbus

#endif
