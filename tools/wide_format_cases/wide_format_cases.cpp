// Writes the expected texts of tests/data/wide_format_cases.inc as the
// Windows runtime formats them. Built with MinGW and -D__USE_MINGW_ANSI_STDIO=0
// so that msvcrt's _vscwprintf/_vsnwprintf do the formatting, and run under
// Wine by generate.sh. Usage: wide_format_cases OUTPUT-FILE
//
// One line per case: the count _vscwprintf gives, a tab, the format, a tab,
// the text. Texts are 16-bit units: printable ASCII as it is, "\\" for a
// backslash, "\t" for a tab, "\n" for a line feed, "\uXXXX" for any other unit.
#include <ZEBError/ZEBErrorTypes.h>

#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <wchar.h>

namespace {

FILE *g_out;

void Escape(const wchar_t *text, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned unit = static_cast<unsigned short>(text[i]);
    if (unit == '\\')
      fputs("\\\\", g_out);
    else if (unit == '\t')
      fputs("\\t", g_out);
    else if (unit == '\n')
      fputs("\\n", g_out);
    else if (unit >= 0x20 && unit < 0x7F)
      fputc(static_cast<int>(unit), g_out);
    else
      fprintf(g_out, "\\u%04X", unit);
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

  fprintf(g_out, "%d\t", count);
  Escape(format, static_cast<int>(wcslen(format)));
  fputc('\t', g_out);
  Escape(text, written < 0 ? 0 : written);
  fputc('\n', g_out);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
    return 2;
  }
  g_out = fopen(argv[1], "wb");
  if (!g_out)
    return 1;
#define WSTR(s) L##s
#define WIDE_FORMAT_CASE(...) Case(__VA_ARGS__);
#include "wide_format_cases.inc"
  return fclose(g_out) == 0 ? 0 : 1;
}
