// The error-stack server: the COM class CLSID_ErrorStack with interface
// IErrorStack (IErrorStack.h). Every instance in a process works on one stack,
// held in this library; instances may be used from any thread at once.
//
// - Push keeps its own reference to the error object until the entry leaves
//   the stack; a null object is refused with E_POINTER.
// - GetErrors gives the entries oldest first, as VT_ARRAY | VT_UNKNOWN with
//   lower bound 0; it copies the stack, so later pushes do not change it.
// - Growth: a process in which nobody ever clears the stack would otherwise
//   hold every message it ever reported. The stack keeps the newest
//   kMaxEntries entries; a push onto a full stack drops the oldest entry
//   (readers want the latest failures, and memory stays bounded).
// - The stack and the registration last as long as the process: threads may
//   still report and read while it exits.
//
// Linux: the library registers its class object with the COM stand-in when it
// is loaded; load it (link it, or dlopen it) in every process that wants an
// error stack. Like a COM server DLL, it stays loaded once loaded (dlclose
// leaves it in place), since instances point into it and it holds the stack.
// A child made by fork() gets a copy of the stack, whatever other threads were
// doing. Windows: an in-process COM server DLL.
#pragma once

#include "IErrorStack.h"

#include <cstddef>

namespace zeb::errorstack {

inline constexpr std::size_t kMaxEntries = 1000;

// The class object (an IClassFactory) of CLSID_ErrorStack, asked for `riid`.
HRESULT GetClassObject(const platform::IID &riid, void **object);

} // namespace zeb::errorstack
