// Running a program under a chosen locale environment and collecting its
// standard output. The library takes the machine's language from the locale
// environment once per process, as Windows takes it from the system locale,
// so a program that wants the messages of several languages runs one process
// per language (zeberr --lang, the message tests).
#pragma once

#include <string>
#include <vector>

namespace zeb::platform {

struct LocaleProcessResult {
  bool started = false; // false: see `error`
  int status = -1;      // the exit status, -1 when the program did not exit normally
  std::string out;      // its standard output
  std::string error;    // why it could not be started
};

} // namespace zeb::platform

// Each layer gives, in namespace zeb::platform:
//
// kCanChooseProcessLanguage: whether a child process can be given a language
// of its own. On Windows the system locale chooses every process's language,
// whatever its environment.
//
// LocaleProcessResult RunWithLocale(program, args, locale): runs `program`
// (empty: this program again) with `args` (argv[1] on) in this process's
// environment without any locale variable (LC_*, LANG, LANGUAGE) plus the
// `locale` assignments, such as "LC_ALL=de_DE.UTF-8", and collects its
// standard output. Standard input and standard error stay this process's.
#if defined(_WIN32)
#include "win32/LocaleProcess.h"
#else
#include "posix/LocaleProcess.h"
#endif
