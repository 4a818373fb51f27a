// Private D-Bus buses and mock services for tests of the desktop stand-ins.
//
// A sandbox starts its own session bus and system bus (dbus-daemon, in a
// fresh temporary folder) and points this process at them through
// DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS. Mock services are
// python-dbusmock processes on those buses. Every wait is bounded, every
// child dies with the test process, and the destructor stops them all.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sandbox {

// A child process, killed with the test process if that dies first.
class Child {
public:
  Child() = default;
  // extraFd becomes the child's descriptor 3; quiet sends its standard
  // error to /dev/null too.
  Child(const std::vector<std::string> &argv, int extraFd = -1, bool quiet = false);
  Child(Child &&other) noexcept;
  Child &operator=(Child &&other) noexcept;
  ~Child() { Stop(); }
  bool Running();
  void Signal(int signal);
  // SIGTERM, then SIGKILL if it is still there after a while.
  void Stop();

private:
  pid_t m_Pid = -1;
};

struct Inhibitor {
  std::string what, who, why, mode;
};
struct ScreenSaverInhibition {
  std::uint32_t cookie;
  std::string application, reason;
};
struct ScreenSaverCounts {
  unsigned inhibits, uninhibits, unknownCookies, droppedWithConnection;
};

class DBusSandbox {
public:
  DBusSandbox();
  ~DBusSandbox();
  DBusSandbox(const DBusSandbox &) = delete;
  DBusSandbox &operator=(const DBusSandbox &) = delete;

  // Empty when the sandbox is ready, else what went wrong.
  const std::string &Error() const { return m_Error; }

  // The mock screen-saver service (tests/system/screensaver_mock.py).
  bool StartScreenSaver();
  void StopScreenSaver();
  std::vector<ScreenSaverInhibition> ScreenSaverHeld();
  ScreenSaverCounts ScreenSaverCalls();

  // python-dbusmock's logind template, with GetSessionByPID answering
  // `sessionPath` (none when empty).
  bool StartLogind(const std::string &sessionPath = {});
  // Adds a session to the logind mock and sets its Remote property.
  std::string AddSession(const std::string &id);
  void SetSessionRemote(const std::string &path, bool remote);
  // The inhibitors logind holds; the mock drops one when its descriptor closes.
  std::vector<Inhibitor> Inhibitors();
  // Waits until logind holds `count` inhibitors; false if it never did.
  bool WaitForInhibitors(std::size_t count, std::chrono::milliseconds wait);
  // Arguments of the GetSessionByPID calls the logind mock received.
  std::vector<std::uint32_t> SessionByPidCalls();

  // Both bus daemons stopped with SIGSTOP: they still accept connections
  // (the kernel queues them) but never answer. Continue() wakes them again.
  void Freeze();
  void Continue();

  // Unique names connected to each bus, the bus daemon's own included.
  std::size_t SessionBusClients();
  std::size_t SystemBusClients();

  std::string Folder() const { return m_Folder; }

private:
  bool StartBus(const char *name, Child &child, std::string &address);
  bool WaitForName(sd_bus *bus, const char *name, Child &child);
  static std::size_t Clients(sd_bus *bus);

  std::string m_Error;
  std::string m_Folder;
  Child m_SessionDaemon, m_SystemDaemon, m_ScreenSaver, m_Logind;
  sd_bus *m_Session = nullptr;
  sd_bus *m_System = nullptr;
};

// The descriptors this process has open.
std::size_t OpenDescriptors();

} // namespace sandbox
