// What the COM stand-in has handed out and not yet had back, so that tests
// can prove that nothing leaks, and a way to make string allocation fail.
// Not for product code.
#pragma once

#include "ComTypes.h"

namespace zeb::platform {

struct ComLiveCounts {
  long objects; // COM objects: error objects and those built on ComObject
  long strings; // BSTRs
  long arrays;  // SAFEARRAYs
};
inline bool operator==(const ComLiveCounts &a, const ComLiveCounts &b) {
  return a.objects == b.objects && a.strings == b.strings && a.arrays == b.arrays;
}

ZEBCOM_API ComLiveCounts ComGetLiveCounts();

// Lets the next `successes` BSTR allocations of the process succeed and
// fails every one after them; a negative value lets all succeed again.
ZEBCOM_API void ComFailStringAllocationsAfter(long successes);

// Called by objects that are built on ComObject as they are made and freed.
ZEBCOM_API void ComCountObject(long delta);

} // namespace zeb::platform
