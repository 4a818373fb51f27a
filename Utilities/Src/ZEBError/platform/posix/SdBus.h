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

// The moment, on the monotonic clock, by which one call must be done. One
// deadline covers a whole call: connecting, authenticating, the bus's Hello
// and every method call made for it.
class Deadline {
public:
  static Deadline After(std::uint64_t usec) noexcept;
  static Deadline ForCall() noexcept { return After(kCallTimeoutUsec); }
  // What is left of it, 0 once it has passed.
  std::uint64_t RemainingUsec() const noexcept;
  bool Passed() const noexcept { return RemainingUsec() == 0; }

private:
  std::uint64_t m_At = 0;
};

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

// A new connection to the user's session bus or to the system bus, set up and
// ready for calls, or null when that bus cannot be reached or has not
// finished the set-up by the deadline.
Bus OpenSessionBus(const char *description, const Deadline &deadline) noexcept;
Bus OpenSystemBus(const char *description, const Deadline &deadline) noexcept;

// sd_bus_call_method, waiting for the reply no longer than the deadline
// allows: -ETIMEDOUT once it has passed. On success *reply (when asked for)
// owns the reply.
int CallMethod(sd_bus *bus, const Deadline &deadline, const char *destination, const char *path,
               const char *interface, const char *member, sd_bus_error *error, Message *reply,
               const char *types, ...) noexcept;

// A boolean property, read with org.freedesktop.DBus.Properties.Get under the
// deadline.
int GetBoolProperty(sd_bus *bus, const Deadline &deadline, const char *destination,
                    const char *path, const char *interface, const char *member,
                    bool &value) noexcept;

// The short name of the running program, as the services show it.
const char *ProgramName() noexcept;

} // namespace zeb::platform::sdbus

#endif
