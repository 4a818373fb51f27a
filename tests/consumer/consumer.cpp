// Built against the installed package only: every catalogued code gives its
// exact name, other values their %x text; a thread joins COM through
// <ZEBError/ZEBCom.h> with the calls a Windows client makes, and reads the
// error stack back, as does a thread that never joined COM while the first
// one is in the multithreaded apartment.
#include <ZEBError/ZEBCom.h>
#include <ZEBError/ZEBError.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

static bool Same(const unsigned short *wide, const char *ascii) {
  for (; *ascii; ++wide, ++ascii)
    if (*wide != static_cast<unsigned char>(*ascii))
      return false;
  return *wide == 0;
}

static int ErrorStackFailures() {
  // The error-stack server registers itself as it is loaded.
  if (!dlopen("libErrorStack.so", RTLD_NOW)) {
    std::printf("the error-stack server does not load: %s\n", dlerror());
    return 1;
  }
  if (!SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    std::printf("CoInitializeEx failed\n");
    return 1;
  }
  int failures = 0;
  static const unsigned short a[] = {'A', 0};
  static const unsigned short b[] = {'B', 0};
  ZEBClearErrorStack();
  ZEBReportError(const_cast<unsigned short *>(a));
  ZEBReportError(const_cast<unsigned short *>(b));
  ATL::CComBSTR text;
  ZEBGetErrorStackString(text);
  if (!Same(reinterpret_cast<const unsigned short *>(text.m_str), "AB")) {
    std::printf("the error stack does not read back \"AB\"\n");
    ++failures;
  }
  bool implicitOk = false;
  std::thread([&implicitOk] {
    std::vector<ATL::CComBSTR> entries;
    ZEBGetErrorStack(entries);
    implicitOk = entries.size() == 2 &&
                 Same(reinterpret_cast<const unsigned short *>(entries[1].m_str), "B");
  }).join();
  if (!implicitOk) {
    std::printf("a thread outside COM does not read the stack through the multithreaded "
                "apartment\n");
    ++failures;
  }
  CoUninitialize();
  return failures;
}

int main() {
  struct Case {
    ZEB_ULONG code;
    const char *text;
  };
  const Case cases[] = {
#define ZEB_ERROR(code, name) {code, #name},
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
      {0, "0"},
      {0x80004005u, "80004005"},
      {0x1Bu, "1b"},
      {0xFFFFFFFFu, "ffffffff"},
      {0xC2010025u, "c2010025"},
  };
  int failures = 0;
  for (const Case &c : cases) {
    if (!Same(ZEBGetErrorCode(c.code), c.text)) {
      std::printf("%08lX: expected %s\n", static_cast<unsigned long>(c.code), c.text);
      ++failures;
    }
  }
  if (ZEBGetErrorCode(1) != ZEBGetErrorCode(2)) {
    std::printf("uncatalogued values should share one buffer per thread\n");
    ++failures;
  }
  failures += ErrorStackFailures();
  std::printf("consumer: %u cases, %d failed\n", unsigned(sizeof cases / sizeof cases[0]),
              failures);
  return failures ? 1 : 0;
}
