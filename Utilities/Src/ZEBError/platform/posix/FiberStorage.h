// Fiber-local storage, where a thread's value is handed to a callback when
// the thread ends. Linux has no fibers: a slot is a thread-specific key, and
// the callback runs at thread exit as a key destructor does (not when the
// process exits, and only for a value that is not null). Unlike Windows,
// FlsFree calls no callback: the values still set are simply forgotten.
#pragma once

#include "Types.h"

#include <pthread.h>

namespace zeb::platform {

// The calling convention of the callbacks: the platform's own.
#ifndef NTAPI
#define NTAPI
#endif

using PVOID = void *;
using PFLS_CALLBACK_FUNCTION = void (*)(PVOID);
constexpr DWORD FLS_OUT_OF_INDEXES = 0xFFFFFFFF;

inline DWORD FlsAlloc(PFLS_CALLBACK_FUNCTION callback) {
  pthread_key_t key;
  if (pthread_key_create(&key, callback) != 0)
    return FLS_OUT_OF_INDEXES;
  static_assert(sizeof(pthread_key_t) <= sizeof(DWORD));
  return static_cast<DWORD>(key);
}
inline PVOID FlsGetValue(DWORD index) {
  return pthread_getspecific(static_cast<pthread_key_t>(index));
}
inline BOOL FlsSetValue(DWORD index, PVOID value) {
  return pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0;
}
inline BOOL FlsFree(DWORD index) {
  return pthread_key_delete(static_cast<pthread_key_t>(index)) == 0;
}

} // namespace zeb::platform
