#include "MachineMessages.h"

#include <ZEBError/ZEBError.h>

#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace zeberr {

std::optional<std::string> MachineMessage(std::uint32_t code) {
  std::string message = zeb::platform::Utf16ToUtf8(ZEBGetErrorString(code));
  if (message == zeb::platform::Utf16ToUtf8(ZEBGetErrorCode(code)))
    return std::nullopt; // the library fell back to the name or the hexadecimal text
  return message;
}

void PrintMachineMessages(const std::vector<std::uint32_t> &codes) {
  for (std::uint32_t code : codes) {
    std::optional<std::string> message = MachineMessage(code);
    std::printf("%d\t%s\n", message ? 1 : 0, message ? message->c_str() : "");
  }
}

#if defined(_WIN32)

LanguageMessages MessagesInLanguage(const MessageLanguage &, const std::vector<std::uint32_t> &) {
  return {{}, "--lang is not available on Windows: the system locale chooses the language"};
}

#else

namespace {

bool IsLocaleVariable(const char *entry) {
  for (const char *name : {"LC_", "LANG="})
    if (std::strncmp(entry, name, std::strlen(name)) == 0)
      return true;
  return std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

std::vector<std::optional<std::string>> ParseLines(const std::string &out, std::size_t count) {
  std::vector<std::optional<std::string>> messages;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos || end - start < 2 || out[start + 1] != '\t')
      return {};
    if (out[start] == '1')
      messages.emplace_back(out.substr(start + 2, end - start - 2));
    else
      messages.emplace_back(std::nullopt);
    start = end + 1;
  }
  if (messages.size() != count)
    return {};
  return messages;
}

} // namespace

LanguageMessages MessagesInLanguage(const MessageLanguage &language,
                                    const std::vector<std::uint32_t> &codes) {
  // The environment without any locale variable, then LC_ALL for the language.
  std::vector<std::string> env;
  for (char **entry = environ; *entry; ++entry)
    if (!IsLocaleVariable(*entry))
      env.emplace_back(*entry);
  env.push_back(std::string("LC_ALL=") + language.locale);
  std::vector<std::string> args = {"zeberr", kMachineMessagesOption};
  for (std::uint32_t code : codes) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    args.emplace_back(hex);
  }
  std::vector<char *> argv, envp;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string &entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  LanguageMessages result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid;
  int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    result.error = std::string("cannot run zeberr for ") + language.tag + ": " + std::strerror(rc);
    return result;
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0)
      out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.messages = ParseLines(out, codes.size());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.messages.size() != codes.size())
    result.error = std::string("looking up the messages in ") + language.tag + " failed";
  return result;
}

#endif

} // namespace zeberr
