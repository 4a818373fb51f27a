#include "SdBus.h"

#if ZEB_HAVE_SDBUS

#include <cerrno>
#include <cstdarg>
#include <ctime>

namespace zeb::platform::sdbus {

namespace {

std::uint64_t MonotonicUsec() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
}

// sd_bus_open_* only starts a connection: the socket is connected without
// blocking, and the authentication and the Hello that make it usable go on
// as the connection is processed. sd-bus would wait for them, on the first
// call, with its own much longer limit; here they are driven to the end
// under the caller's deadline.
Bus WhenReady(sd_bus *raw, int result, const Deadline &deadline) noexcept {
  if (result < 0 || !raw)
    return nullptr;
  Bus bus(raw);
  for (;;) {
    const int ready = sd_bus_is_ready(bus.get());
    if (ready > 0)
      return bus;
    if (ready < 0 || sd_bus_is_open(bus.get()) <= 0)
      return nullptr;
    const int processed = sd_bus_process(bus.get(), nullptr);
    if (processed < 0)
      return nullptr;
    if (processed > 0)
      continue; // more may be ready at once
    const std::uint64_t left = deadline.RemainingUsec();
    if (left == 0 || sd_bus_wait(bus.get(), left) < 0)
      return nullptr;
  }
}

} // namespace

Deadline Deadline::After(std::uint64_t usec) noexcept {
  Deadline deadline;
  deadline.m_At = MonotonicUsec() + usec;
  return deadline;
}

std::uint64_t Deadline::RemainingUsec() const noexcept {
  const std::uint64_t now = MonotonicUsec();
  return now < m_At ? m_At - now : 0;
}

Bus OpenSessionBus(const char *description, const Deadline &deadline) noexcept {
  sd_bus *bus = nullptr;
  const int result = sd_bus_open_user_with_description(&bus, description);
  return WhenReady(bus, result, deadline);
}

Bus OpenSystemBus(const char *description, const Deadline &deadline) noexcept {
  sd_bus *bus = nullptr;
  const int result = sd_bus_open_system_with_description(&bus, description);
  return WhenReady(bus, result, deadline);
}

int CallMethod(sd_bus *bus, const Deadline &deadline, const char *destination, const char *path,
               const char *interface, const char *member, sd_bus_error *error, Message *reply,
               const char *types, ...) noexcept {
  sd_bus_message *raw = nullptr;
  int result = sd_bus_message_new_method_call(bus, &raw, destination, path, interface, member);
  if (result < 0)
    return result;
  Message call(raw);
  if (types && *types) {
    va_list args;
    va_start(args, types);
    result = sd_bus_message_appendv(call.get(), types, args);
    va_end(args);
    if (result < 0)
      return result;
  }
  // A timeout of 0 would mean sd-bus's default: a passed deadline is a
  // timeout of its own.
  const std::uint64_t left = deadline.RemainingUsec();
  if (left == 0)
    return -ETIMEDOUT;
  sd_bus_message *answer = nullptr;
  result = sd_bus_call(bus, call.get(), left, error, reply ? &answer : nullptr);
  if (result >= 0 && reply)
    reply->reset(answer);
  return result;
}

int GetBoolProperty(sd_bus *bus, const Deadline &deadline, const char *destination,
                    const char *path, const char *interface, const char *member,
                    bool &value) noexcept {
  Error error;
  Message reply;
  int result = CallMethod(bus, deadline, destination, path, "org.freedesktop.DBus.Properties",
                          "Get", error.get(), &reply, "ss", interface, member);
  if (result < 0)
    return result;
  int flag = 0;
  result = sd_bus_message_enter_container(reply.get(), 'v', "b");
  if (result > 0)
    result = sd_bus_message_read(reply.get(), "b", &flag);
  if (result <= 0)
    return result < 0 ? result : -EBADMSG;
  value = flag != 0;
  return 0;
}

const char *ProgramName() noexcept {
  return program_invocation_short_name && *program_invocation_short_name
             ? program_invocation_short_name
             : "ZEBError";
}

} // namespace zeb::platform::sdbus

#endif
