// The error-stack client: reports, clears and reads of the process error stack.
#include <ZEBError/ZEBErrStr.h>
#include <ZEBError/ZEBErrorStack.h>

#include "ErrorStack/IErrorStack.h"
#include "platform/ComPtr.h"
#include "platform/Platform.h"
#include "reporting/ErrorStackClient.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <new>

namespace zeb {

using namespace platform;
using ATL::CComBSTR;

namespace {

// A clear of the stack has been requested and not yet sent. Atomic, so that a
// clear requested while a report runs is never lost.
std::atomic<bool> g_bClearPending{false};

// Reports on several threads send "clear if pending, then push" one at a
// time, so that no report is wiped by a clear that was requested before it.
// Recursive, so that a server that reports while it pushes cannot deadlock.
std::recursive_mutex g_PushLock;

// A child made by fork() has only the forking thread: a report that another
// thread was sending is gone with that thread, and so is its hold on the
// lock. The lock guards no data (the stack has its own lock), so the child
// starts with a new, free one rather than wait forever.
void FreePushLockInChild() { new (&g_PushLock) std::recursive_mutex; }
[[maybe_unused]] const bool g_ProcessCopyHandlers =
    (AtProcessCopy(nullptr, nullptr, FreePushLockInChild), true);

constexpr WCHAR kLineFormat[] = ZTEXT("%s(%d): %s\n");
// An entry's debugger line: kLineFormat with the text "***  ERRROR STACK: *** %s "
// formatted from the description, in one step.
constexpr WCHAR kEntryLineFormat[] = ZTEXT("%s(%d): ***  ERRROR STACK: *** %s \n");
constexpr WCHAR kNoServer[] = ZTEXT("Could not create error stack.");
constexpr WCHAR kStackEmpty[] = ZTEXT("Error stack empty.");
constexpr int kEntryLine = 214;
constexpr int kStackEmptyLine = 221;
constexpr int kNoServerLine = 227;

// One debugger line "<file>(<line>): <text>\n"; `text` is an argument, never a format.
void WriteDebugLine(int line, const WCHAR *text) {
  ZEBErrStr out(ReportingArg(kLineFormat), ReportingArg(kReportingSourceFile), line,
                ReportingArg(text));
  OutputDebugStringW(FromExport(out));
}

// The debugger line of one entry.
void WriteEntryLine(const WCHAR *description) {
  ZEBErrStr out(ReportingArg(kEntryLineFormat), ReportingArg(kReportingSourceFile), kEntryLine,
                ReportingArg(description));
  OutputDebugStringW(FromExport(out));
}

// A new server instance, or none; only the pointer tells.
ComPtr<IErrorStack> CreateErrorStack() {
  ComPtr<IErrorStack> stack;
  CoCreateInstance(CLSID_ErrorStack, nullptr, CLSCTX_ALL, IID_IErrorStack, stack.ReceiveVoid());
  return stack;
}

// Frees what GetErrors put into the VARIANT, also when an exception passes.
struct ErrorsVariant {
  VARIANT v;
  ErrorsVariant() { VariantInit(&v); }
  ~ErrorsVariant() { VariantClear(&v); }
  ErrorsVariant(const ErrorsVariant &) = delete;
  ErrorsVariant &operator=(const ErrorsVariant &) = delete;
};

// The index range of the entries when `v` holds a one-dimensional array of
// interface pointers, at whatever lower bound; anything else holds no entries.
bool EntryRange(const VARIANT &v, LONG &lower, LONG &upper) {
  if (v.vt != (VT_ARRAY | VT_UNKNOWN) && v.vt != (VT_ARRAY | VT_DISPATCH))
    return false;
  SAFEARRAY *array = v.parray;
  VARTYPE type = VT_EMPTY;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) ||
      type != (v.vt & ~VT_ARRAY))
    return false;
  return SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) &&
         SUCCEEDED(SafeArrayGetUBound(array, 1, &upper)) && lower <= upper;
}

std::size_t TextLength(const WCHAR *text) {
  std::size_t n = 0;
  if (text)
    while (text[n])
      ++n;
  return n;
}

} // namespace

void PushToErrorStack(unsigned short *message) {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.Receive())) || !create)
    return;
  create->SetSource(nullptr);
  create->SetGUID(GUID_NULL);
  create->SetHelpContext(0);
  create->SetHelpFile(nullptr);
  {
    CComBSTR description(FromExport(message));
    create->SetDescription(description);
  }
  ComPtr<IErrorInfo> info;
  if (FAILED(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid())) || !info)
    return;
  ComPtr<IErrorStack> stack = CreateErrorStack();
  if (!stack)
    return; // the message is dropped; a pending clear stays pending
  std::lock_guard lock(g_PushLock);
  if (g_bClearPending.exchange(false))
    stack->Clear();
  stack->Push(info.Get());
}

} // namespace zeb

using namespace zeb;

extern "C" void ZEBReportError(unsigned short *message) {
  if (message)
    OutputDebugStringW(FromExport(message));
  PushToErrorStack(message);
}

extern "C" void ZEBClearErrorStack() { g_bClearPending = true; }

extern "C" void ZEBGetErrorStack(std::vector<CComBSTR> &entries) {
  ComPtr<IErrorStack> stack = CreateErrorStack();
  if (!stack) {
    WriteDebugLine(kNoServerLine, kNoServer);
    entries.push_back(CComBSTR(kNoServer));
    return;
  }
  ErrorsVariant errors;
  HRESULT hr = stack->GetErrors(&errors.v);
  LONG lower = 0;
  LONG upper = -1;
  // A failing call, no array or an array of anything but interfaces: an empty stack.
  if (FAILED(hr) || !EntryRange(errors.v, lower, upper)) {
    WriteDebugLine(kStackEmptyLine, kStackEmpty);
    entries.push_back(CComBSTR(kStackEmpty));
    return;
  }
  for (long long i = lower; i <= upper; ++i) {
    LONG index = static_cast<LONG>(i);
    ComPtr<IUnknown> element;
    SafeArrayGetElement(errors.v.parray, &index, element.ReceiveVoid());
    if (!element)
      continue;
    ComPtr<IErrorInfo> info;
    if (FAILED(element->QueryInterface(IID_IErrorInfo, info.ReceiveVoid())) || !info)
      continue;
    CComBSTR description;
    if (FAILED(info->GetDescription(&description)) || !description)
      continue;
    WriteEntryLine(description.m_str);
    entries.push_back(std::move(description));
  }
}

extern "C" void ZEBGetErrorStackString(CComBSTR &text) {
  std::vector<CComBSTR> entries;
  ZEBGetErrorStack(entries);
  std::size_t total = 0;
  for (const CComBSTR &entry : entries)
    total += TextLength(entry.m_str);
  if (total > UINT_MAX / sizeof(WCHAR))
    ATL::AtlThrow(E_OUTOFMEMORY);
  CComBSTR joined(static_cast<UINT>(total), nullptr);
  WCHAR *out = joined.m_str;
  for (const CComBSTR &entry : entries)
    for (const WCHAR *p = entry.m_str; p && *p; ++p)
      *out++ = *p;
  // The caller's text changes only once the new one exists.
  text.Swap(joined);
}
