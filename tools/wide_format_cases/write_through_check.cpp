// Checks the library's directive scanner against the Windows runtime itself:
// every format "%" + up to DEPTH characters from an alphabet of flags,
// digits, size letters, '*', '.', '%' and a few others, followed by "n", is
// given to msvcrt's _snprintf and _snwprintf with a pointer to a target in
// every argument slot. Whenever the runtime writes through the target, the
// scanner must have refused the format (format::Usable false). Built with
// MinGW and run under Wine by generate.sh. Usage: write_through_check [DEPTH]
// (default 3); exits 1 when a format slips through.
#include "platform/FormatDirective.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

// A '*' reads the target's address as a width: a low page keeps it small.
int *LowTarget() {
  return static_cast<int *>(VirtualAlloc(reinterpret_cast<void *>(0x10000), 4096,
                                         MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

} // namespace

int main(int argc, char **argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : 3;
  int *target = LowTarget();
  if (!target) {
    fprintf(stderr, "no low page for the target\n");
    return 2;
  }
  const char alphabet[] = "-05*.hlLwI643ztjFN#q %";
  const int letters = static_cast<int>(strlen(alphabet));
  long total = 0, missed = 0, stricter = 0;
  for (int length = 0; length <= depth; ++length) {
    long combinations = 1;
    for (int i = 0; i < length; ++i)
      combinations *= letters;
    for (long c = 0; c < combinations; ++c) {
      std::string format = "%";
      for (long x = c, i = 0; i < length; ++i, x /= letters)
        format += alphabet[x % letters];
      format += "n";
      const std::wstring wide(format.begin(), format.end());
      char narrowText[16];
      wchar_t wideText[16];
      *target = 77;
      _snprintf(narrowText, 15, format.c_str(), target, target, target, target, target);
      const bool narrowWrote = *target != 77;
      *target = 77;
      _snwprintf(wideText, 15, wide.c_str(), target, target, target, target, target);
      const bool wideWrote = *target != 77;
      const bool refused = !zeb::platform::format::Usable(format.c_str());
      if ((narrowWrote || wideWrote) && !refused) {
        printf("runtime writes through, scanner accepts: %s\n", format.c_str());
        ++missed;
      }
      if (refused != !zeb::platform::format::Usable(wide.c_str())) {
        printf("narrow and wide disagree: %s\n", format.c_str());
        ++missed;
      }
      stricter += refused && !narrowWrote && !wideWrote;
      ++total;
    }
  }
  printf("%ld formats: %ld slipped through, %ld refused that the runtime would only print\n", total,
         missed, stricter);
  return missed == 0 ? 0 : 1;
}
