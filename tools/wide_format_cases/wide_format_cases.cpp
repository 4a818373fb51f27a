// Writes the expected texts of tests/data/wide_format_cases.inc and
// narrow_format_cases.inc as the Windows runtime formats them. Built with
// MinGW and -D__USE_MINGW_ANSI_STDIO=0 so that msvcrt's _vscwprintf,
// _vsnwprintf and _vsnprintf do the formatting, and run under Wine by
// generate.sh. Usage: wide_format_cases WIDE-OUTPUT NARROW-OUTPUT
//
// One line per case: the count _vscwprintf gives (narrow: what _vsnprintf
// returns), a tab, the format, a tab, the text (narrow: when the call fails,
// what the buffer holds up to its terminator). Texts are units (16-bit or
// bytes): printable ASCII as it is, "\\" for a backslash, "\t" for a tab,
// "\n" for a line feed, "\uXXXX" for any other unit.
#include <ZEBError/ZEBErrorTypes.h>

#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <type_traits>
#include <wchar.h>

namespace {

FILE *g_Out;
FILE *g_Narrow;

template <typename Char> void Escape(FILE *out, const Char *text, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned unit = static_cast<std::make_unsigned_t<Char>>(text[i]);
    if (unit == '\\')
      fputs("\\\\", out);
    else if (unit == '\t')
      fputs("\\t", out);
    else if (unit == '\n')
      fputs("\\n", out);
    else if (unit >= 0x20 && unit < 0x7F)
      fputc(static_cast<int>(unit), out);
    else
      fprintf(out, "\\u%04X", unit);
  }
}

void Case(const wchar_t *format, ...) {
  va_list args;
  va_start(args, format);
  int count = _vscwprintf(format, args);
  va_end(args);

  static wchar_t text[8192];
  va_start(args, format);
  int written = _vsnwprintf(text, sizeof(text) / sizeof(text[0]) - 1, format, args);
  va_end(args);
  if (written != count)
    fprintf(stderr, "count %d but %d written for case %ls\n", count, written, format);

  fprintf(g_Out, "%d\t", count);
  Escape(g_Out, format, static_cast<int>(wcslen(format)));
  fputc('\t', g_Out);
  Escape(g_Out, text, written < 0 ? 0 : written);
  fputc('\n', g_Out);
}

void NarrowCase(const char *format, ...) {
  static char text[8192];
  memset(text, 0x7F, sizeof(text) - 1);
  text[sizeof(text) - 1] = 0;
  va_list args;
  va_start(args, format);
  int written = _vsnprintf(text, sizeof(text) - 1, format, args);
  va_end(args);

  fprintf(g_Narrow, "%d\t", written);
  Escape(g_Narrow, format, static_cast<int>(strlen(format)));
  fputc('\t', g_Narrow);
  Escape(g_Narrow, text, written < 0 ? static_cast<int>(strlen(text)) : written);
  fputc('\n', g_Narrow);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s WIDE-OUTPUT NARROW-OUTPUT\n", argv[0]);
    return 2;
  }
  g_Out = fopen(argv[1], "wb");
  g_Narrow = fopen(argv[2], "wb");
  if (!g_Out || !g_Narrow)
    return 1;
#define WSTR(s) L##s
#define WIDE_FORMAT_CASE(...) Case(__VA_ARGS__);
#include "wide_format_cases.inc"
#define NARROW_FORMAT_CASE(...) NarrowCase(__VA_ARGS__);
#include "narrow_format_cases.inc"
  return fclose(g_Out) == 0 && fclose(g_Narrow) == 0 ? 0 : 1;
}
