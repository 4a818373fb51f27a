// GetSystemMetrics for the remote-session query: the Remote property of the
// caller's logind session, asked anew on every call.
#include "../Platform.h"
#include "SdBus.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace zeb::platform {

namespace {

bool IsSet(const char *name) {
  const char *value = std::getenv(name);
  return value && *value;
}

#if ZEB_HAVE_SDBUS

constexpr const char *kLogind = "org.freedesktop.login1";
constexpr const char *kManagerPath = "/org/freedesktop/login1";
constexpr const char *kManager = "org.freedesktop.login1.Manager";

// The object path that a Manager method returns, or empty.
template <typename... Args>
std::string SessionPath(sd_bus *bus, const sdbus::Deadline &deadline, const char *method,
                        const char *types, Args... args) {
  sdbus::Error error;
  sdbus::Message reply;
  if (sdbus::CallMethod(bus, deadline, kLogind, kManagerPath, kManager, method, error.get(), &reply,
                        types, args...) < 0)
    return {};
  const char *path = nullptr;
  if (sd_bus_message_read(reply.get(), "o", &path) < 0 || !path)
    return {};
  return path;
}

// The caller's session: the one logind finds for this process (PID 0: logind
// takes the PID from the connection, which stays right across PID
// namespaces), else the one that pam_systemd named in XDG_SESSION_ID.
std::string CallersSession(sd_bus *bus, const sdbus::Deadline &deadline) {
  std::string path = SessionPath(bus, deadline, "GetSessionByPID", "u", 0u);
  if (path.empty() && IsSet("XDG_SESSION_ID"))
    path = SessionPath(bus, deadline, "GetSession", "s", std::getenv("XDG_SESSION_ID"));
  return path;
}

#endif

// Whether logind counts the caller's session as remote; empty when logind
// cannot say (no system bus, no logind, the process is in no session).
std::optional<bool> LogindSessionIsRemote() {
#if ZEB_HAVE_SDBUS
  // One deadline for the whole query: connection, session look-up, property.
  const sdbus::Deadline deadline = sdbus::Deadline::ForCall();
  sdbus::Bus bus = sdbus::OpenSystemBus("zeberror-session-query", deadline);
  if (!bus)
    return std::nullopt;
  const std::string path = CallersSession(bus.get(), deadline);
  if (path.empty())
    return std::nullopt;
  bool remote = false;
  if (sdbus::GetBoolProperty(bus.get(), deadline, kLogind, path.c_str(),
                             "org.freedesktop.login1.Session", "Remote", remote) < 0)
    return std::nullopt;
  return remote;
#else
  return std::nullopt;
#endif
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
