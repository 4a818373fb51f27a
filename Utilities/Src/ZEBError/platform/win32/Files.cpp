#include "Files.h"

#include <fcntl.h>
#include <io.h>
#include <shlwapi.h>
#include <sys/stat.h>

namespace zeb::platform {

namespace {

// Appends an ASCII name to a path buffer of MAX_PATH characters.
bool Append(WCHAR *path, const char *name) {
  WCHAR wide[MAX_PATH] = {};
  for (std::size_t i = 0; name[i] && i + 1 < MAX_PATH; ++i)
    wide[i] = static_cast<unsigned char>(name[i]);
  return PathAppendW(path, wide) != FALSE;
}

} // namespace

std::FILE *OpenLogFile(std::initializer_list<const char *> folders, const char *name) {
  WCHAR path[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, path);
  // Whether the long form can be had is not looked at.
  GetLongPathNameW(path, path, MAX_PATH);
  // A path that does not fit leaves the log closed rather than opening it in
  // whatever folder the shortened path names.
  for (const char *folder : folders)
    if (!Append(path, folder))
      return nullptr;
  if (!PathFileExistsW(path) || !Append(path, name))
    return nullptr;
  // As _wfopen(path, L"at") would, but with a handle that child processes do
  // not inherit.
  const int fd =
      _wopen(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd == -1)
    return nullptr;
  std::FILE *stream = _fdopen(fd, "at");
  if (!stream)
    _close(fd);
  return stream;
}

} // namespace zeb::platform
