// Runs a program under a chosen locale environment and collects its output:
// the library takes the machine's language from the environment once per
// process, so each language needs a process of its own.
#pragma once

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct LocaleRunResult {
  int status = -1; // the exit status, -1 when the program did not exit normally
  std::string out; // its standard output
};

// Runs `program` with `args`, in the test's environment without any locale
// variable (LC_*, LANG, LANGUAGE) plus the `locale` assignments, such as
// "LC_ALL=de_DE.UTF-8". Standard error stays the test's.
inline LocaleRunResult RunWithLocale(const std::string &program,
                                     const std::vector<std::string> &args,
                                     std::initializer_list<std::string> locale) {
  std::vector<std::string> env;
  for (char **entry = environ; *entry; ++entry) {
    std::string e = *entry;
    if (e.rfind("LC_", 0) != 0 && e.rfind("LANG=", 0) != 0 && e.rfind("LANGUAGE=", 0) != 0)
      env.push_back(e);
  }
  env.insert(env.end(), locale);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> argv, envp;
  for (std::string &a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  LocaleRunResult result;
  int fds[2];
  if (pipe(fds) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  char buf[8192];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) != 0) {
    if (n > 0)
      result.out.append(buf, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
