#include "Files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb::platform {

namespace {

// Closes a descriptor when it goes out of scope, unless it was handed on.
class Descriptor {
public:
  explicit Descriptor(int fd) : m_Fd(fd) {}
  ~Descriptor() {
    if (m_Fd >= 0)
      close(m_Fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int Get() const { return m_Fd; }
  int Release() {
    const int fd = m_Fd;
    m_Fd = -1;
    return fd;
  }
  void Reset(int fd) {
    if (m_Fd >= 0)
      close(m_Fd);
    m_Fd = fd;
  }

private:
  int m_Fd;
};

// The rule OpenSSH applies to the folders of its files: the user's own or
// root's, and nobody else may add, remove or replace an entry.
bool IsPrivateFolder(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
         (info.st_uid == geteuid() || info.st_uid == 0) &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Only a file of the user's own, which no other name reaches: a hard link
// planted before the folder became private would lead to another file.
bool IsOwnPlainFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
         info.st_nlink == 1;
}

} // namespace

std::FILE *OpenLogFile(std::initializer_list<const char *> folders, const char *name) {
  const char *temp = std::getenv("TMPDIR");
  if (!temp || !*temp)
    temp = "/tmp";
  // The temporary folder itself may be reached through links.
  Descriptor folder(
      open(std::strlen(temp) < PATH_MAX ? temp : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Each step is opened relative to the one before, so that what was checked
  // is what is used, whatever is renamed in the meantime.
  for (const char *step : folders) {
    if (folder.Get() < 0)
      return nullptr;
    folder.Reset(openat(folder.Get(), step, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || !IsPrivateFolder(folder.Get()))
      return nullptr;
  }
  if (folder.Get() < 0)
    return nullptr;
  // A new log is the user's to write whatever the umask: under a umask of 0
  // a mode of 0666 would let every user write into it or empty it.
  Descriptor log(
      openat(folder.Get(), name,
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
  if (log.Get() < 0 || !IsOwnPlainFile(log.Get()))
    return nullptr;
  // Writes to the regular file block as usual.
  const int flags = fcntl(log.Get(), F_GETFL);
  if (flags == -1 || fcntl(log.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
    return nullptr;
  std::FILE *stream = fdopen(log.Get(), "a");
  if (stream)
    log.Release();
  return stream;
}

} // namespace zeb::platform
