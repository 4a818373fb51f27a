#include "SdBus.h"

#if ZEB_HAVE_SDBUS

#include <cerrno>

namespace zeb::platform::sdbus {

namespace {

Bus Configure(sd_bus *bus, int result) {
  if (result < 0 || !bus)
    return nullptr;
  Bus owned(bus);
  if (sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec) < 0)
    return nullptr;
  return owned;
}

} // namespace

Bus OpenSessionBus(const char *description) noexcept {
  sd_bus *bus = nullptr;
  const int result = sd_bus_open_user_with_description(&bus, description);
  return Configure(bus, result);
}

Bus OpenSystemBus(const char *description) noexcept {
  sd_bus *bus = nullptr;
  const int result = sd_bus_open_system_with_description(&bus, description);
  return Configure(bus, result);
}

const char *ProgramName() noexcept {
  return program_invocation_short_name && *program_invocation_short_name
             ? program_invocation_short_name
             : "ZEBError";
}

} // namespace zeb::platform::sdbus

#endif
