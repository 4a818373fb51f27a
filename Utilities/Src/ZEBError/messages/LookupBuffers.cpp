#include "messages/LookupBuffers.h"

#include <atomic>
#include <mutex> // std::lock_guard
#include <new>

namespace zeb::messages {

using namespace platform;

namespace {

// Needs no start-up code: lookups work from the moment the library is mapped,
// before its static objects are built and after they are destroyed.
struct Pool {
  StaticLock lock;
  LookupBuffers *free = nullptr; // returned by threads that have ended
  LookupBuffers *made = nullptr; // every set, for the unload
  DWORD slot = FLS_OUT_OF_INDEXES;
  bool closed = false;
};
constinit Pool g_Pool;
// Set once the slot exists: the fast path reads it without the lock.
constinit std::atomic<DWORD> g_Slot{FLS_OUT_OF_INDEXES};

// Used by every thread when no set of its own can be had.
constinit LookupBuffers g_Shared{};

// A thread has ended: its set goes back to the pool, texts and all.
void NTAPI ReturnBuffers(PVOID value) {
  auto *buffers = static_cast<LookupBuffers *>(value);
  std::lock_guard guard(g_Pool.lock);
  if (g_Pool.closed)
    return; // the pool is gone; the set stays as it is
  buffers->held = false;
  buffers->nextFree = g_Pool.free;
  g_Pool.free = buffers;
}

[[gnu::noinline]] LookupBuffers &TakeBuffers() noexcept {
  std::lock_guard guard(g_Pool.lock);
  if (g_Pool.closed)
    return g_Shared;
  if (g_Pool.slot == FLS_OUT_OF_INDEXES) {
    g_Pool.slot = FlsAlloc(ReturnBuffers);
    if (g_Pool.slot == FLS_OUT_OF_INDEXES)
      return g_Shared;
    g_Slot.store(g_Pool.slot, std::memory_order_release);
  }
  LookupBuffers *buffers = g_Pool.free;
  if (buffers) {
    g_Pool.free = buffers->nextFree;
  } else {
    buffers = new (std::nothrow) LookupBuffers{};
    if (!buffers)
      return g_Shared;
    buffers->nextMade = g_Pool.made;
    g_Pool.made = buffers;
  }
  if (!FlsSetValue(g_Pool.slot, buffers)) {
    buffers->nextFree = g_Pool.free;
    g_Pool.free = buffers;
    return g_Shared;
  }
  buffers->held = true;
  return *buffers;
}

// At unload the sets are freed, except those that other threads still hold:
// during process exit those threads may still be in a lookup. Lookups after
// this (a later destructor, on any thread) share one set.
struct PoolCloser {
  ~PoolCloser() {
    DWORD slot;
    LookupBuffers *made;
    {
      std::lock_guard guard(g_Pool.lock);
      g_Pool.closed = true;
      slot = g_Pool.slot;
      g_Slot.store(FLS_OUT_OF_INDEXES, std::memory_order_release);
      if (slot != FLS_OUT_OF_INDEXES)
        if (auto *own = static_cast<LookupBuffers *>(FlsGetValue(slot)))
          own->held = false;
      made = g_Pool.made;
      g_Pool.made = nullptr;
      g_Pool.free = nullptr;
    }
    if (slot != FLS_OUT_OF_INDEXES) {
      FlsSetValue(slot, nullptr);
      FlsFree(slot); // no callback of ours may run once the code is gone
    }
    // The sets still held stay listed, so that they are still reachable.
    while (made) {
      LookupBuffers *next = made->nextMade;
      if (made->held) {
        made->nextMade = g_Pool.made;
        g_Pool.made = made;
      } else {
        delete made;
      }
      made = next;
    }
  }
};
PoolCloser g_PoolCloser;

} // namespace

LookupBuffers &ThreadLookupBuffers() noexcept {
  const DWORD slot = g_Slot.load(std::memory_order_acquire);
  if (slot != FLS_OUT_OF_INDEXES)
    if (void *buffers = FlsGetValue(slot))
      return *static_cast<LookupBuffers *>(buffers);
  return TakeBuffers();
}

} // namespace zeb::messages
