// GetSystemMetrics for the remote-session query: the Remote property of the
// caller's logind session, asked anew on every call.
#include "../Platform.h"
#include "SdBus.h"

#include <cstdlib>
#include <optional>

namespace zeb::platform {

namespace {

// Whether logind counts the caller's session as remote; empty when logind
// cannot say (no system bus, no logind, the process is in no session).
std::optional<bool> LogindSessionIsRemote() {
#if ZEB_HAVE_SDBUS
  sdbus::Bus bus = sdbus::OpenSystemBus("zeberror-session-query");
  if (!bus)
    return std::nullopt;
  sdbus::Error error;
  sd_bus_message *raw = nullptr;
  // PID 0: logind takes the caller's PID from the connection, which stays
  // right across PID namespaces.
  if (sd_bus_call_method(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", "GetSessionByPID", &error, &raw, "u",
                         0u) < 0)
    return std::nullopt;
  sdbus::Message reply(raw);
  const char *path = nullptr;
  if (sd_bus_message_read(reply.get(), "o", &path) < 0 || !path)
    return std::nullopt;
  int remote = 0;
  sdbus::Error propertyError;
  if (sd_bus_get_property_trivial(bus.get(), "org.freedesktop.login1", path,
                                  "org.freedesktop.login1.Session", "Remote", &propertyError, 'b',
                                  &remote) < 0)
    return std::nullopt;
  return remote != 0;
#else
  return std::nullopt;
#endif
}

bool IsSet(const char *name) {
  const char *value = std::getenv(name);
  return value && *value;
}

} // namespace

int GetSystemMetrics(int nIndex) {
  if (nIndex != SM_REMOTESESSION)
    return 0;
  if (const std::optional<bool> remote = LogindSessionIsRemote())
    return *remote ? 1 : 0;
  // Without an answer from logind: an xrdp desktop or an SSH login.
  return IsSet("XRDP_SESSION") || IsSet("SSH_CONNECTION") ? 1 : 0;
}

} // namespace zeb::platform
