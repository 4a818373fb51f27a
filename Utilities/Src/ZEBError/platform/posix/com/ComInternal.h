// Shared inside libZEBCom only: the live counters and the allocation switch.
#pragma once

#include "ComDiagnostics.h"

#include <atomic>

namespace zeb::platform::com {

extern std::atomic<long> g_LiveObjects;
extern std::atomic<long> g_LiveStrings;
extern std::atomic<long> g_LiveArrays;

// False when the failure switch of ComFailStringAllocationsAfter says this
// allocation fails.
bool MayAllocateString();

} // namespace zeb::platform::com
