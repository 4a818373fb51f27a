// Error reporting: the client of the process error stack, held by the
// error-stack server (CLSID_ErrorStack), and the sample error path. The
// calling thread must have joined COM (CoInitializeEx, any model; see
// <ZEBError/ZEBCom.h>), or use the multithreaded apartment that another thread
// of the process is in, or no server is reached. The stack keeps the newest
// 1,000 entries: a report onto a full stack drops the oldest one. Debugger
// lines have the form "<file>(<line>): <text>\n".
#ifndef ZEBERROR_ZEBERRORSTACK_H
#define ZEBERROR_ZEBERRORSTACK_H

#include <ZEBError/ZEBAtl.h>
#include <ZEBError/ZEBErrorTypes.h>

#include <vector>

namespace zeb {
// The vector that ZEBGetErrorStack fills: std::vector as the library was built.
// In the debug mode of libstdc++ the caller's std::vector is a checked vector
// with a layout of its own, and the plain one is std::_GLIBCXX_STD_C::vector;
// the C linkage of the export would hide the difference from the linker.
#if defined(_GLIBCXX_DEBUG) && defined(_GLIBCXX_STD_C)
typedef std::_GLIBCXX_STD_C::vector<ATL::CComBSTR> ErrorStackEntries;
#else
typedef std::vector<ATL::CComBSTR> ErrorStackEntries;
#endif
} // namespace zeb

extern "C" {

// Writes `message` to the debugger output as it is and pushes it onto the
// error stack, after a clear that ZEBClearErrorStack requested.
ZEBERROR_API void ZEBReportError(unsigned short *message);

// Requests a clear of the error stack; the next report that reaches the
// server clears the stack just before its push. Throws nothing.
ZEBERROR_API void ZEBClearErrorStack();

// Appends the stack's messages, oldest first, to `entries` (one debugger line
// each); else one entry "Error stack empty." or "Could not create error stack.".
ZEBERROR_API void ZEBGetErrorStack(zeb::ErrorStackEntries &entries);

// Replaces `text` with the entries of ZEBGetErrorStack joined without separator.
ZEBERROR_API void ZEBGetErrorStackString(ATL::CComBSTR &text);

// Runs the reporting path once: a fresh stack holding one line with E_FAIL's
// text. Returns E_FAIL.
ZEBERROR_API ZEB_LONG foo();
}

#if defined(_GLIBCXX_DEBUG) && defined(_GLIBCXX_STD_C)
// A caller in the debug mode of libstdc++ passes its checked vector: the
// library fills a plain one, whose entries are then moved onto `entries`.
inline void ZEBGetErrorStack(std::vector<ATL::CComBSTR> &entries) {
  zeb::ErrorStackEntries read;
  ::ZEBGetErrorStack(read);
  entries.reserve(entries.size() + read.size());
  for (ATL::CComBSTR &entry : read)
    entries.push_back(static_cast<ATL::CComBSTR &&>(entry));
}
#endif

#endif
