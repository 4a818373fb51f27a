// Built against the installed package only: every catalogued code gives its
// exact name, other values their %x text.
#include <ZEBError/ZEBError.h>

#include <cstdio>
#include <cstring>

static bool Same(const unsigned short *wide, const char *ascii) {
  for (; *ascii; ++wide, ++ascii)
    if (*wide != static_cast<unsigned char>(*ascii))
      return false;
  return *wide == 0;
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
  std::printf("consumer: %u cases, %d failed\n", unsigned(sizeof cases / sizeof cases[0]),
              failures);
  return failures ? 1 : 0;
}
