// Kernel services: tick count, thread id, critical sections, debugger output.
#pragma once

#include "Types.h"

#include <mutex>
#include <new>

namespace zeb::platform {

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC), cut to 32 bits.
DWORD GetTickCount();
// The kernel's id of the calling thread (asked once per thread).
DWORD GetCurrentThreadId();

// The debugger output channel is the standard error stream: the text as it
// is, nothing added; wide text as UTF-8. Interrupting signals lose none of
// it; a reader that has gone loses the text without SIGPIPE ending the
// process.
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

// A critical section is a recursive mutex, constructed in place.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};
inline std::recursive_mutex &MutexOf(CRITICAL_SECTION *cs) {
  return *std::launder(reinterpret_cast<std::recursive_mutex *>(cs->storage));
}
inline void InitializeCriticalSection(CRITICAL_SECTION *cs) {
  new (cs->storage) std::recursive_mutex;
}
inline void DeleteCriticalSection(CRITICAL_SECTION *cs) { MutexOf(cs).~recursive_mutex(); }
inline void EnterCriticalSection(CRITICAL_SECTION *cs) { MutexOf(cs).lock(); }
inline void LeaveCriticalSection(CRITICAL_SECTION *cs) { MutexOf(cs).unlock(); }

} // namespace zeb::platform
