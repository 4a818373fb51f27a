// Files: the timer log under the user's temporary folder.
#pragma once

#include <cstdio>
#include <initializer_list>

namespace zeb::platform {

// Opens the log file `name` to append in the folder reached from the user's
// temporary folder through `folders`, each of which must exist already. The
// temporary folder is $TMPDIR if set and not empty, else /tmp: any byte
// string the system takes as a path. One too long to be a path at all leaves
// no temporary folder, and the folders are looked for under the working
// folder instead.
//
// The temporary folder is usually shared by every user, so nothing that
// another user could have planted there is used: each of `folders` must be a
// folder owned by the user or by root that neither group nor others may write
// to, and the log must be a regular file owned by the user with no other
// link to it. A new log may be written by the user only (mode 0644 at most,
// whatever the umask). The log is opened without following a link, without waiting
// (a FIFO never blocks the caller), and is not inherited by programs the
// process runs. Null when any of this fails.
std::FILE *OpenLogFile(std::initializer_list<const char *> folders, const char *name);

} // namespace zeb::platform
