#include "ComInternal.h"

namespace zeb::platform {
namespace com {

std::atomic<long> g_liveObjects{0};
std::atomic<long> g_liveStrings{0};
std::atomic<long> g_liveArrays{0};

namespace {
// Allocations still allowed before they start failing; negative: no limit.
std::atomic<long> g_stringAllocationsLeft{-1};
} // namespace

bool MayAllocateString() {
  long left = g_stringAllocationsLeft.load(std::memory_order_relaxed);
  while (left > 0 && !g_stringAllocationsLeft.compare_exchange_weak(left, left - 1))
    ;
  return left != 0;
}

} // namespace com

ComLiveCounts ComGetLiveCounts() {
  return {com::g_liveObjects.load(), com::g_liveStrings.load(), com::g_liveArrays.load()};
}

void ComFailStringAllocationsAfter(long successes) {
  com::g_stringAllocationsLeft.store(successes < 0 ? -1 : successes);
}

void ComCountObject(long delta) { com::g_liveObjects.fetch_add(delta); }

} // namespace zeb::platform
