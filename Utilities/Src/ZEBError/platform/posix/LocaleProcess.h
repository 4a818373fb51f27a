// Linux: posix_spawn with the locale environment given, standard output
// through a pipe (see platform/LocaleProcess.h).
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zeb::platform {

inline constexpr bool kCanChooseProcessLanguage = true;

// The '=' after LANG and LANGUAGE keeps other names that merely start with LANG in the
// environment.
inline bool IsLocaleVariable(const char *entry) {
  for (const char *prefix : {"LC_", "LANG=", "LANGUAGE="})
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0)
      return true;
  return false;
}

inline LocaleProcessResult RunWithLocale(const std::string &program,
                                         const std::vector<std::string> &args,
                                         const std::vector<std::string> &locale) {
  // An empty program starts the running executable again, through /proc/self/exe.
  const std::string path = program.empty() ? "/proc/self/exe" : program;
  std::vector<std::string> env;
  // The current locale variables are dropped so that only the caller's locale entries reach the
  // child.
  for (char **entry = environ; *entry; ++entry)
    if (!IsLocaleVariable(*entry))
      env.emplace_back(*entry);
  env.insert(env.end(), locale.begin(), locale.end());
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  // The argv and envp pointers point into all and env, which must not change until posix_spawn has
  // returned.
  std::vector<char *> argv, envp;
  for (std::string &arg : all)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string &entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  LocaleProcessResult result;
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child; the dup2 onto standard output makes a copy that
  // stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that the read loop sees end of file once the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    result.error = "cannot start " + path + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;
  char buf[8192];
  for (;;) {
    // Reads until end of file; EINTR retries, and any other error keeps the output read so far.
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0)
      result.out.append(buf, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(fds[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // A failed waitpid or a child ended by a signal gives -1.
  result.status = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace zeb::platform
