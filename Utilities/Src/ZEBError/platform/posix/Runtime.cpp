/*
 * Local date and time text for _strdate and _strtime, via localtime_r and strftime.
 */
#include "../Platform.h"

#include <ctime>

namespace zeb::platform {

namespace {

char *FormatNow(char *buffer, const char *format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Nine fits either eight-character format plus its terminator.
  std::strftime(buffer, 9, format, &local);
  return buffer;
}

} // namespace

char *_strdate(char *buffer) { return FormatNow(buffer, "%m/%d/%y"); }
char *_strtime(char *buffer) { return FormatNow(buffer, "%H:%M:%S"); }

} // namespace zeb::platform
