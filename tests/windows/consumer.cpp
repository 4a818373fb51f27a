// A client of ZEBError.dll as a module of the product builds it: C++11, the
// public header, the import library. Run with a German system language and
// ErrorStack.dll registered, it reads the documented German texts and the
// error stack through real COM, joined with <ZEBError/ZEBCom.h> as on Linux;
// a thread that never joined COM reads it too while the main thread is in the
// multithreaded apartment. Exit status: the number of failed checks.
#include <ZEBError/ZEBCom.h>
#include <ZEBError/ZEBError.h>

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <thread>
#include <vector>

namespace {

int g_Failures = 0;

void Check(bool ok, const char *what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what);
    ++g_Failures;
  }
}

bool Same(const unsigned short *text, const wchar_t *expected) {
  return text && std::wcscmp(reinterpret_cast<const wchar_t *>(text), expected) == 0;
}

unsigned short *W(const wchar_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<wchar_t *>(text));
}

} // namespace

int main() {
  Check(GetSystemDefaultLangID() == 0x0407, "the system language is German (0x0407)");
  Check(Same(ZEBGetErrorString(0xC201001Bul), L"Datei: <%s> ist nicht vorhanden"),
        "the German message of E_FILE_NOT_FOUND");
  Check(Same(ZEBGetErrorString(0xC2010160ul), L"Keine Disc im Laufwerk"),
        "the German message of E_TQBURNER_NO_DISC");
  Check(Same(ZEBGetErrorCode(0xC2010025ul), L"c2010025"), "an unassigned code's hex text");
  ZEBErrStr missing(0xC201001Bul, L"C:\\Projekt\\Men\u00fc.xml");
  Check(Same(missing, L"Datei: <C:\\Projekt\\Men\u00fc.xml> ist nicht vorhanden"),
        "ZEBErrStr fills the German message");

  Check(SUCCEEDED(CoInitializeEx(NULL, COINIT_MULTITHREADED)), "COM joined");
  ZEBClearErrorStack();
  ZEBReportError(W(L"A"));
  ZEBReportError(W(L"B"));
  ATL::CComBSTR text;
  ZEBGetErrorStackString(text);
  Check(text.m_str && std::wcscmp(text.m_str, L"AB") == 0, "the error stack reads back \"AB\"");
  std::thread([] {
    ATL::CComBSTR implicit;
    ZEBGetErrorStackString(implicit);
    Check(implicit.m_str && std::wcscmp(implicit.m_str, L"AB") == 0,
          "a thread outside COM reads the stack through the multithreaded apartment");
  }).join();
  Check(foo() == static_cast<long>(0x80004005ul), "foo returns E_FAIL");
  std::vector<ATL::CComBSTR> entries;
  ZEBGetErrorStack(entries);
  Check(entries.size() == 1 && std::wcscmp(entries[0].m_str,
                                           L".\\ZEBError(176): *** Error 80004005\n") == 0,
        "foo leaves its report line alone on the stack");
  CoUninitialize();

  CZEBSystemState::Disable(CZEBSystemState::STATE_SLEEP);
  Check(CZEBSystemState::Enable(CZEBSystemState::STATE_SLEEP), "a sleep hold released");
  Check(ZEBIsRemoteSession() == 0, "not a remote session");
  std::printf("%d failure(s)\n", g_Failures);
  return g_Failures;
}
