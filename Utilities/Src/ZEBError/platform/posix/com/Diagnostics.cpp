/*
 * Keeps the process-wide live counts of COM objects, strings and arrays, and a countdown that lets
 * string allocations succeed a set number of times before each one fails. ComGetLiveCounts reads
 * the counters, ComFailStringAllocationsAfter arms the countdown, and MayAllocateString uses up
 * one allowance.
 */
#include "ComInternal.h"

namespace zeb::platform {
namespace com {

std::atomic<long> g_LiveObjects{0};
std::atomic<long> g_LiveStrings{0};
std::atomic<long> g_LiveArrays{0};

namespace {
// Allocations still allowed before they start failing; negative: no limit.
std::atomic<long> g_StringAllocationsLeft{-1};
} // namespace

// The compare-exchange loop lowers a positive count by one even under contention: 2 becomes 1 and
// returns true. At 0 it returns false and leaves 0; -1 (no limit) never changes and returns true.
bool MayAllocateString() {
  long left = g_StringAllocationsLeft.load(std::memory_order_relaxed);
  while (left > 0 && !g_StringAllocationsLeft.compare_exchange_weak(left, left - 1))
    ;
  return left != 0;
}

} // namespace com

ComLiveCounts ComGetLiveCounts() {
  return {com::g_LiveObjects.load(), com::g_LiveStrings.load(), com::g_LiveArrays.load()};
}

// Any negative value becomes -1, the "no limit" value that MayAllocateString never lowers.
void ComFailStringAllocationsAfter(long successes) {
  com::g_StringAllocationsLeft.store(successes < 0 ? -1 : successes);
}

void ComCountObject(long delta) { com::g_LiveObjects.fetch_add(delta); }

} // namespace zeb::platform
