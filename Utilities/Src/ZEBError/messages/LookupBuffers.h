// The buffers that hold the texts the catalogue makes (hexadecimal texts and
// converted messages).
//
// Each thread writes into a set of its own, so that threads never write over
// each other's text. A set is taken from a process-wide pool on the thread's
// first such lookup and goes back to the pool, unchanged and not freed, when
// the thread ends: a text handed to another thread stays readable after its
// thread has ended, until a thread that later takes the same set makes a
// lookup of the same kind. The pool holds as many sets as the most threads
// that ever had one at once; the sets are freed when the library is unloaded.
#pragma once

#include "messages/MessageTables.h"

namespace zeb::messages {

struct LookupBuffers {
  platform::WCHAR hexText[64];                   // "%x" of a value outside the catalogue
  platform::WCHAR message[kMaxMessageBytes + 1]; // no stored byte gives more than one unit
  LookupBuffers *nextFree = nullptr;             // the pool's list of sets no thread holds
  LookupBuffers *nextMade = nullptr;             // the pool's list of every set
  bool held = false;                             // by a thread still running
};

// The calling thread's set. Never fails: when no set can be had (out of
// memory, or the library is being unloaded) the threads share one.
LookupBuffers &ThreadLookupBuffers() noexcept;

} // namespace zeb::messages
