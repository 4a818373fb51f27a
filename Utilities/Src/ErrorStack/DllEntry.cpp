// Windows: the entry points of the in-process COM server DLL.
#include "ErrorStack.h"

#include <olectl.h>

namespace {

// The handle saved at process attach; DllRegisterServer uses it to find this DLL's own file path.
HMODULE g_Module = nullptr;

constexpr wchar_t kClassKey[] = L"CLSID\\{A6704E81-D322-4B82-92EB-00D15D176C7B}";
constexpr wchar_t kServerKey[] = L"CLSID\\{A6704E81-D322-4B82-92EB-00D15D176C7B}\\InprocServer32";

bool SetText(HKEY key, const wchar_t *name, const wchar_t *value) {
  // The byte count includes the terminating zero unit, so "Both" is stored as (4 + 1) * 2 = 10
  // bytes.
  DWORD bytes = static_cast<DWORD>((lstrlenW(value) + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value), bytes) ==
         ERROR_SUCCESS;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_Module = instance;
    // Thread attach and detach notifications are turned off because nothing here handles them.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID *object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, zeb::CLSID_ErrorStack))
    return CLASS_E_CLASSNOTAVAILABLE;
  return zeb::errorstack::GetClassObject(riid, object);
}

// The process's stack lives in this DLL, so it stays loaded even when no
// instance is left: unloading would lose the stack.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(g_Module, path, MAX_PATH);
  // A result equal to MAX_PATH means the path was cut short, so registration is refused rather
  // than recording a truncated server path.
  if (length == 0 || length >= MAX_PATH)
    return SELFREG_E_CLASS;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  bool ok = SetText(key, nullptr, L"ErrorStack");
  // The first key is closed before `key` is reused for the InprocServer32 subkey.
  RegCloseKey(key);
  if (!ok || RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // Thread-safe, so any apartment may hold an instance.
  ok = SetText(key, nullptr, path) && SetText(key, L"ThreadingModel", L"Both");
  RegCloseKey(key);
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
  // A missing key counts as already unregistered, so unregistering twice still returns S_OK.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
