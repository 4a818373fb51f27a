#include "../Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zeb::platform {

int _vsnprintf(char *buffer, std::size_t count, const char *format, va_list args) {
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(buffer, count, format, args);
  if (length < 0 || static_cast<std::size_t>(length) < count) {
    va_end(again);
    return length;
  }
  // vsnprintf kept the last place for its terminator; a second pass into a
  // buffer one character larger recovers the character that belongs there.
  char local[512];
  char *wide = count < sizeof local ? local : static_cast<char *>(std::malloc(count + 1));
  if (wide) {
    std::vsnprintf(wide, count + 1, format, again);
    std::memcpy(buffer, wide, count);
    if (wide != local)
      std::free(wide);
  }
  va_end(again);
  return static_cast<std::size_t>(length) == count ? length : -1;
}

namespace {

char *FormatNow(char *buffer, const char *format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buffer, 9, format, &local);
  return buffer;
}

} // namespace

char *_strdate(char *buffer) { return FormatNow(buffer, "%m/%d/%y"); }
char *_strtime(char *buffer) { return FormatNow(buffer, "%H:%M:%S"); }

} // namespace zeb::platform
