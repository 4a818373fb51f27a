// Windows: the real calls, brought into namespace zeb::platform.
#pragma once

#include <windows.h>

#include "System.h"

namespace zeb::platform {

using ::BOOL;
using ::BYTE;
using ::DWORD;
using ::HRESULT;
using ::LANGID;
using ::LCID;
using ::LONG;
using ::LPCSTR;
using ::LPCWSTR;
using ::LPSTR;
using ::LPWSTR;
using ::UINT;
using ::ULONG;
using ::WCHAR;
using ::WORD;

using ::FlsAlloc;
using ::FlsFree;
using ::FlsGetValue;
using ::FlsSetValue;
using ::PFLS_CALLBACK_FUNCTION;
using ::PVOID;

using ::CRITICAL_SECTION;
using ::DeleteCriticalSection;
using ::EnterCriticalSection;
using ::GetCurrentThreadId;
using ::GetTickCount;
using ::InitializeCriticalSection;
using ::LeaveCriticalSection;
using ::OutputDebugStringA;
using ::OutputDebugStringW;

} // namespace zeb::platform

#include "Com.h"
#include "Files.h"
#include "Locale.h"
#include "Process.h"
#include "WideFormat.h"

// Pastes L onto a string literal, so ZTEXT("Error") becomes L"Error", a wide literal that matches
// the WCHAR of the Windows headers.
#define ZTEXT(s) L##s
