// ZEBErrStr against the nearest Linux peer doing the same job: glibc's
// swprintf into a wchar_t buffer, then the UTF-32 text converted to an owned,
// exactly sized UTF-16 buffer. Both build one owned 16-bit text per call.
//
// The process runs with German messages (set before main, so before the
// library first reads the locale) so that the code's message is a real
// format with a %s directive.
#include <ZEBError/ZEBError.h>

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdlib>
#include <cwchar>

namespace {

const bool g_German = [] {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  return true;
}();

unsigned short *W(const char16_t *text) {
  return reinterpret_cast<unsigned short *>(const_cast<char16_t *>(text));
}

// The peer: format into a stack buffer of 32-bit units, then convert into
// a heap buffer of exactly the right size, as ZEBErrStr holds its text.
char16_t *PeerFormat(const wchar_t *format, ...) {
  wchar_t wide[512];
  va_list args;
  va_start(args, format);
  int n = std::vswprintf(wide, 512, format, args);
  va_end(args);
  if (n < 0)
    return nullptr;
  std::size_t units = 1;
  for (int i = 0; i < n; ++i)
    units += static_cast<char32_t>(wide[i]) > 0xFFFF ? 2 : 1;
  auto *text = static_cast<char16_t *>(std::malloc(units * sizeof(char16_t)));
  char16_t *out = text;
  for (int i = 0; i < n; ++i) {
    auto c = static_cast<char32_t>(wide[i]);
    if (c > 0xFFFF) {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
  }
  *out = 0;
  return text;
}

void BM_ZEBErrStr_WideFormat(benchmark::State &state) {
  for (auto _ : state) {
    ZEBErrStr text(W(u"Cannot open <%s>: error %d"), u"C:\\Projects\\Menu 12\\title.xml", 1234);
    benchmark::DoNotOptimize(static_cast<unsigned short *>(text));
  }
}
BENCHMARK(BM_ZEBErrStr_WideFormat);

void BM_Peer_swprintf_WideFormat(benchmark::State &state) {
  for (auto _ : state) {
    char16_t *text =
        PeerFormat(L"Cannot open <%ls>: error %d", L"C:\\Projects\\Menu 12\\title.xml", 1234);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
}
BENCHMARK(BM_Peer_swprintf_WideFormat);

// E_FILE_NOT_FOUND: "Datei: <%s> ist nicht vorhanden" in German.
void BM_ZEBErrStr_Code(benchmark::State &state) {
  for (auto _ : state) {
    ZEBErrStr text(0xC201001Bu, u"C:\\Projects\\Menu 12\\title.xml");
    benchmark::DoNotOptimize(static_cast<unsigned short *>(text));
  }
}
BENCHMARK(BM_ZEBErrStr_Code);

void BM_Peer_swprintf_CodeMessage(benchmark::State &state) {
  for (auto _ : state) {
    char16_t *text =
        PeerFormat(L"Datei: <%ls> ist nicht vorhanden", L"C:\\Projects\\Menu 12\\title.xml");
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
}
BENCHMARK(BM_Peer_swprintf_CodeMessage);

void BM_ZEBErrStr_NarrowFormat(benchmark::State &state) {
  for (auto _ : state) {
    ZEBErrStr text(const_cast<char *>("Cannot open <%s>: error %d"),
                   u"C:\\Projects\\Menu 12\\title.xml", 1234);
    benchmark::DoNotOptimize(static_cast<unsigned short *>(text));
  }
}
BENCHMARK(BM_ZEBErrStr_NarrowFormat);

// The narrow format widened first, as ZEBErrStr does, then formatted.
void BM_Peer_mbstowcs_swprintf_NarrowFormat(benchmark::State &state) {
  for (auto _ : state) {
    wchar_t format[256];
    std::mbstowcs(format, "Cannot open <%ls>: error %d", 256);
    char16_t *text = PeerFormat(format, L"C:\\Projects\\Menu 12\\title.xml", 1234);
    benchmark::DoNotOptimize(text);
    std::free(text);
  }
}
BENCHMARK(BM_Peer_mbstowcs_swprintf_NarrowFormat);

} // namespace
