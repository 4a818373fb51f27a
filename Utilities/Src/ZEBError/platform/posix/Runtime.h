// The runtime library's clock-text functions with their Microsoft meaning
// (its formatting is in WideFormat.h).
#pragma once

namespace zeb::platform {

// The local date as "MM/DD/YY" and the local time as "HH:MM:SS" (24 hours),
// into buffers of at least 9 characters. Both return `buffer`.
char *_strdate(char *buffer);
char *_strtime(char *buffer);

} // namespace zeb::platform
