// The catalogue of codes and names as a sorted constant table, for the
// library's lookups.
#pragma once

#include "platform/Platform.h"

#include <cstddef>

namespace zeb {

struct ErrorName {
  platform::ULONG code;
  const platform::WCHAR *name;
};

extern const ErrorName kErrorNames[];
extern const std::size_t kErrorNameCount;

// The symbolic name of `code`, or null when the code is not catalogued.
const platform::WCHAR *FindErrorName(platform::ULONG code);

} // namespace zeb
