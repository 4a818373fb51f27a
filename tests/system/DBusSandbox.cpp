/*
 * Runs private session and system bus daemons and python-dbusmock services as child processes, and
 * talks to them over sd-bus to set up the mocks and read back what they saw. The constructor makes
 * a temporary folder, starts each dbus-daemon from a generated config in it, reads the address the
 * daemon prints on a pipe, connects to both buses and exports the two addresses. StartScreenSaver
 * and StartLogind use those connections, so they only work once construction succeeded. Each query
 * makes one blocking call and returns an empty or zero result when the call or its reply fails.
 */
#include "DBusSandbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef ZEB_SCREENSAVER_MOCK
#error "ZEB_SCREENSAVER_MOCK must name tests/system/screensaver_mock.py"
#endif

namespace sandbox {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartWait = 20s; // a bus daemon or a mock coming up
constexpr auto kStopWait = 3s;   // a child leaving after SIGTERM
// In microseconds, so ten seconds per method call; while Freeze holds the daemons, calls fail
// after this instead of blocking for good.
constexpr std::uint64_t kCallTimeoutUsec = 10'000'000;
constexpr const char *kPython = "/usr/bin/python3"; // the interpreter that has dbusmock
constexpr const char *kMockInterface = "org.freedesktop.DBus.Mock";
constexpr const char *kLogind = "org.freedesktop.login1";
constexpr const char *kLogindPath = "/org/freedesktop/login1";

// Owns one call's reply message and error and frees both on destruction whether or not the call
// succeeded; copying is deleted so neither is freed twice. result holds the call's return,
// negative on failure.
struct Reply {
  sd_bus_message *message = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int result = 0;
  Reply() = default;
  Reply(const Reply &) = delete;
  Reply &operator=(const Reply &) = delete;
  ~Reply() {
    sd_bus_message_unref(message);
    sd_bus_error_free(&error);
  }
  bool ok() const { return result >= 0; }
};

// Any failing step unrefs the half-built connection and yields nullptr, so callers need only test
// the pointer; descriptor passing is negotiated before the bus starts.
sd_bus *Connect(const std::string &address) {
  sd_bus *bus = nullptr;
  if (sd_bus_new(&bus) < 0)
    return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
      sd_bus_negotiate_fds(bus, 1) < 0 || sd_bus_start(bus) < 0 ||
      sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

} // namespace

Child::Child(const std::vector<std::string> &argv, int extraFd, bool quiet) {
  // The argument array is built before fork because allocating between fork and exec is not
  // async-signal-safe.
  std::vector<char *> args;
  for (const std::string &arg : argv)
    args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  // Taken before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG took
  // hold; then getppid differs and the child exits with 127.
  const pid_t parent = getpid();
  // If fork fails, m_Pid stays negative and the object behaves as a child that is not running.
  m_Pid = fork();
  if (m_Pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(127);
    // Standard input and output go to /dev/null; standard error stays with the test unless quiet
    // is set.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (quiet)
      dup2(null, 2);
    // dup2 of descriptor 3 onto itself would leave its close-on-exec flag set, so the flag is
    // cleared directly; for any other descriptor dup2 makes a copy at 3 without the flag.
    // closefrom then drops everything above the kept descriptors.
    if (extraFd == 3)
      fcntl(3, F_SETFD, 0);
    else if (extraFd >= 0)
      dup2(extraFd, 3);
    closefrom(extraFd >= 0 ? 4 : 3);
    execvp(args[0], args.data());
    _exit(127);
  }
}

Child::Child(Child &&other) noexcept : m_Pid(other.m_Pid) { other.m_Pid = -1; }

// Stops the process this object held first, so reassigning a member, as the Start methods do, ends
// the earlier process rather than leaving it running.
Child &Child::operator=(Child &&other) noexcept {
  if (this != &other) {
    Stop();
    m_Pid = other.m_Pid;
    other.m_Pid = -1;
  }
  return *this;
}

// A WNOHANG wait returns 0 while the child lives; once it has exited the wait reaps it and the pid
// is forgotten, so later Signal and Stop calls do nothing.
bool Child::Running() {
  if (m_Pid <= 0)
    return false;
  int status = 0;
  if (waitpid(m_Pid, &status, WNOHANG) == 0)
    return true;
  m_Pid = -1;
  return false;
}

void Child::Signal(int signal) {
  if (m_Pid > 0)
    kill(m_Pid, signal);
}

// Polls every 10 ms for up to kStopWait, then kills and waits blocking, so the child is always
// reaped and m_Pid is -1 afterwards.
void Child::Stop() {
  if (m_Pid <= 0)
    return;
  kill(m_Pid, SIGTERM);
  kill(m_Pid, SIGCONT); // a stopped child too
  const auto deadline = Clock::now() + kStopWait;
  int status = 0;
  while (waitpid(m_Pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  m_Pid = -1;
}

// Each failure sets m_Error (StartBus sets its own) and returns early; the environment changes
// only once both connections exist.
DBusSandbox::DBusSandbox() {
  char folder[] = "/tmp/zeb-dbus-XXXXXX";
  if (!mkdtemp(folder)) {
    m_Error = "cannot make a temporary folder";
    return;
  }
  m_Folder = folder;
  std::string session, system;
  if (!StartBus("session", m_SessionDaemon, session) || !StartBus("system", m_SystemDaemon, system))
    return;
  m_Session = Connect(session);
  m_System = Connect(system);
  if (!m_Session || !m_System) {
    m_Error = "cannot connect to the private buses";
    return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", system.c_str(), 1);
}

// Connections are flushed and closed before the mocks and then the daemons are stopped, so queued
// messages still reach a running daemon.
DBusSandbox::~DBusSandbox() {
  sd_bus_flush_close_unref(m_Session);
  sd_bus_flush_close_unref(m_System);
  m_ScreenSaver.Stop();
  m_Logind.Stop();
  m_SessionDaemon.Stop();
  m_SystemDaemon.Stop();
  if (!m_Folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
  }
  // Whatever runs later in this process finds no bus rather than the machine's.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zeb-session", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zeb-system", 1);
}

// The config listens on a socket named after the bus inside the folder, uses EXTERNAL
// authentication and lets any connection own any name and send anywhere. Returns false with
// m_Error set on any failure.
bool DBusSandbox::StartBus(const char *name, Child &child, std::string &address) {
  const std::string config = m_Folder + "/" + name + ".conf";
  {
    std::ofstream out(config);
    out << "<busconfig><type>" << name << "</type>"
        << "<listen>unix:path=" << m_Folder << "/" << name << "</listen>"
        << "<auth>EXTERNAL</auth>"
        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    if (!out) {
      m_Error = "cannot write " + config;
      return false;
    }
  }
  // Both ends are close-on-exec, so no other child inherits them; Child exposes the write end only
  // to this daemon, as its descriptor 3, which --print-address=3 writes to.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) {
    m_Error = "pipe failed";
    return false;
  }
  child = Child({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=3"}, fds[1],
                /*quiet=*/true); // it warns, as root, that it cannot raise its limits
  // With the parent's copy of the write end closed, read returns 0 if the daemon exits before
  // printing, which ends the loop early.
  close(fds[1]);
  // The daemon prints its address once it listens.
  std::string line;
  const auto deadline = Clock::now() + kStartWait;
  // Reads in 100 ms polls until a newline arrives or kStartWait passes; only the text before the
  // first newline becomes the address.
  while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0)
      continue;
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (line.find('\n') == std::string::npos) {
    m_Error = std::string("the private ") + name +
              " bus did not start (is dbus-daemon installed? scripts/deps.sh installs it)";
    return false;
  }
  address = line.substr(0, line.find('\n'));
  return true;
}

// Asks the bus daemon NameHasOwner every 20 ms until the name has an owner; stops early once the
// child has exited, since the name can then never appear. Every failure leaves the same message in
// m_Error.
bool DBusSandbox::WaitForName(sd_bus *bus, const char *name, Child &child) {
  const auto deadline = Clock::now() + kStartWait;
  while (Clock::now() < deadline) {
    if (!child.Running())
      break;
    Reply reply;
    reply.result = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "NameHasOwner", &reply.error,
                                      &reply.message, "s", name);
    int has = 0;
    if (reply.ok() && sd_bus_message_read(reply.message, "b", &has) > 0 && has)
      return true;
    std::this_thread::sleep_for(20ms);
  }
  m_Error = std::string("the mock for ") + name +
            " did not come up (is python3-dbusmock installed? scripts/deps.sh installs it)";
  return false;
}

bool DBusSandbox::StartScreenSaver() {
  m_ScreenSaver = Child({kPython, "-m", "dbusmock", "--template", ZEB_SCREENSAVER_MOCK});
  return WaitForName(m_Session, "org.freedesktop.ScreenSaver", m_ScreenSaver);
}

// After the process stops, waits until the bus reports no owner for the name; has starts at 1 so a
// failed call or read counts as still owned. Gives up silently after kStartWait.
void DBusSandbox::StopScreenSaver() {
  m_ScreenSaver.Stop();
  // Gone from the bus as well, before the test goes on.
  const auto deadline = Clock::now() + kStartWait;
  while (Clock::now() < deadline) {
    Reply reply;
    reply.result = sd_bus_call_method(m_Session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "NameHasOwner", &reply.error,
                                      &reply.message, "s", "org.freedesktop.ScreenSaver");
    int has = 1;
    if (reply.ok() && sd_bus_message_read(reply.message, "b", &has) > 0 && !has)
      return;
    std::this_thread::sleep_for(20ms);
  }
}

// The mock's Held method returns an array of (cookie, application, reason); the strings are copied
// into the vector before the reply is freed.
std::vector<ScreenSaverInhibition> DBusSandbox::ScreenSaverHeld() {
  std::vector<ScreenSaverInhibition> held;
  Reply reply;
  reply.result =
      sd_bus_call_method(m_Session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         kMockInterface, "Held", &reply.error, &reply.message, "");
  if (!reply.ok() || sd_bus_message_enter_container(reply.message, 'a', "(uss)") <= 0)
    return held;
  std::uint32_t cookie = 0;
  const char *application = nullptr, *reason = nullptr;
  while (sd_bus_message_read(reply.message, "(uss)", &cookie, &application, &reason) > 0)
    held.push_back({cookie, application, reason});
  return held;
}

// The mock's Counts returns four uint32 values in the field order of ScreenSaverCounts; an array
// of any other length leaves all counts zero.
ScreenSaverCounts DBusSandbox::ScreenSaverCalls() {
  ScreenSaverCounts counts{};
  Reply reply;
  reply.result =
      sd_bus_call_method(m_Session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         kMockInterface, "Counts", &reply.error, &reply.message, "");
  const void *data = nullptr;
  std::size_t size = 0;
  if (reply.ok() && sd_bus_message_read_array(reply.message, 'u', &data, &size) >= 0 &&
      size == 4 * sizeof(std::uint32_t)) {
    const auto *n = static_cast<const std::uint32_t *>(data);
    counts = {n[0], n[1], n[2], n[3]};
  }
  return counts;
}

// AddMethod gives the Manager interface a GetSessionByPID taking a u and returning an o, whose
// body is the Python line built here; sessionPath sits inside single quotes, so it must not
// contain one.
bool DBusSandbox::StartLogind(const std::string &sessionPath) {
  m_Logind = Child({kPython, "-m", "dbusmock", "--system", "--template", "logind"});
  if (!WaitForName(m_System, kLogind, m_Logind))
    return false;
  if (sessionPath.empty())
    return true;
  Reply reply;
  const std::string code = "ret = dbus.ObjectPath('" + sessionPath + "')";
  reply.result = sd_bus_call_method(
      m_System, kLogind, kLogindPath, kMockInterface, "AddMethod", &reply.error, nullptr, "sssss",
      "org.freedesktop.login1.Manager", "GetSessionByPID", "u", "o", code.c_str());
  if (!reply.ok())
    m_Error = std::string("cannot add GetSessionByPID: ") +
              (reply.error.message ? reply.error.message : strerror(-reply.result));
  return reply.ok();
}

// The arguments are the id, seat "seat0", uid 1000, user name "user" and true; the new session's
// object path comes back, or an empty string on failure.
std::string DBusSandbox::AddSession(const std::string &id) {
  Reply reply;
  reply.result =
      sd_bus_call_method(m_System, kLogind, kLogindPath, kMockInterface, "AddSession", &reply.error,
                         &reply.message, "ssusb", id.c_str(), "seat0", 1000u, "user", 1);
  const char *path = nullptr;
  if (!reply.ok() || sd_bus_message_read(reply.message, "s", &path) <= 0)
    return {};
  return path;
}

// Sends a one-entry property dictionary setting Remote on the Session interface of that path; the
// call's result is not checked.
void DBusSandbox::SetSessionRemote(const std::string &path, bool remote) {
  Reply reply;
  reply.result = sd_bus_call_method(
      m_System, kLogind, path.c_str(), kMockInterface, "UpdateProperties", &reply.error, nullptr,
      "sa{sv}", "org.freedesktop.login1.Session", 1, "Remote", "b", static_cast<int>(remote));
}

// uid and pid are read to step through each entry but not kept.
std::vector<Inhibitor> DBusSandbox::Inhibitors() {
  std::vector<Inhibitor> inhibitors;
  Reply reply;
  reply.result =
      sd_bus_call_method(m_System, kLogind, kLogindPath, "org.freedesktop.login1.Manager",
                         "ListInhibitors", &reply.error, &reply.message, "");
  if (!reply.ok() || sd_bus_message_enter_container(reply.message, 'a', "(ssssuu)") <= 0)
    return inhibitors;
  const char *what, *who, *why, *mode;
  std::uint32_t uid, pid;
  while (sd_bus_message_read(reply.message, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) > 0)
    inhibitors.push_back({what, who, why, mode});
  return inhibitors;
}

// The count is checked before the deadline, so even a zero wait checks once; polling is every 10
// ms.
bool DBusSandbox::WaitForInhibitors(std::size_t count, std::chrono::milliseconds wait) {
  // The mock notices a closed descriptor from its main loop, a moment later.
  const auto deadline = Clock::now() + wait;
  for (;;) {
    if (Inhibitors().size() == count)
      return true;
    if (Clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(10ms);
  }
}

// GetMethodCalls returns one (timestamp, argument variants) record per call; the timestamp is
// skipped and each uint32 argument is appended, so one call with one pid adds one entry.
std::vector<std::uint32_t> DBusSandbox::SessionByPidCalls() {
  std::vector<std::uint32_t> pids;
  Reply reply;
  reply.result =
      sd_bus_call_method(m_System, kLogind, kLogindPath, kMockInterface, "GetMethodCalls",
                         &reply.error, &reply.message, "s", "GetSessionByPID");
  sd_bus_message *m = reply.message;
  if (!reply.ok() || sd_bus_message_enter_container(m, 'a', "(tav)") <= 0)
    return pids;
  while (sd_bus_message_enter_container(m, 'r', "tav") > 0) {
    std::uint64_t stamp = 0;
    sd_bus_message_read(m, "t", &stamp);
    sd_bus_message_enter_container(m, 'a', "v");
    while (sd_bus_message_enter_container(m, 'v', "u") > 0) {
      std::uint32_t pid = 0;
      sd_bus_message_read(m, "u", &pid);
      pids.push_back(pid);
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
  }
  return pids;
}

// Only the daemons are stopped; the mocks keep running, but every call through either bus times
// out after kCallTimeoutUsec until Continue.
void DBusSandbox::Freeze() {
  m_SessionDaemon.Signal(SIGSTOP);
  m_SystemDaemon.Signal(SIGSTOP);
}

void DBusSandbox::Continue() {
  m_SessionDaemon.Signal(SIGCONT);
  m_SystemDaemon.Signal(SIGCONT);
}

// Counts only names starting with ':', the unique connection names, and skips well-known names; a
// failed call gives 0.
std::size_t DBusSandbox::Clients(sd_bus *bus) {
  Reply reply;
  reply.result =
      sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListNames", &reply.error, &reply.message, "");
  std::size_t count = 0;
  if (!reply.ok() || sd_bus_message_enter_container(reply.message, 'a', "s") <= 0)
    return 0;
  const char *name = nullptr;
  while (sd_bus_message_read(reply.message, "s", &name) > 0)
    count += name[0] == ':';
  return count;
}

std::size_t DBusSandbox::SessionBusClients() { return Clients(m_Session); }
std::size_t DBusSandbox::SystemBusClients() { return Clients(m_System); }

// Skips the "." and ".." entries; returns 0 if the listing cannot be opened.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  DIR *dir = opendir("/proc/self/fd");
  if (!dir)
    return 0;
  while (dirent *entry = readdir(dir))
    count += entry->d_name[0] != '.';
  closedir(dir);
  return count - 1; // the listing's own descriptor
}

} // namespace sandbox
