// Windows: a process's language is the system locale's; its environment
// cannot choose another one (see platform/LocaleProcess.h).
#pragma once

namespace zeb::platform {

inline constexpr bool kCanChooseProcessLanguage = false;

inline LocaleProcessResult RunWithLocale(const std::string &, const std::vector<std::string> &,
                                         const std::vector<std::string> &) {
  LocaleProcessResult result;
  result.error = "on Windows the system locale chooses the language";
  return result;
}

} // namespace zeb::platform
