// The conversion tables of the code pages, generated at build time from the
// reference tables in platform/codepages/ (tools/gen_codepages.py).
#pragma once

#include "Types.h"

#include <cstddef>

namespace zeb::platform {

struct CodePageTable {
  UINT codePage;
  // Each byte converted on its own (byte 0 gives 0). For a double-byte code
  // page the entry of a lead byte is what it gives without a trail byte.
  const WCHAR *single;
  // Double-byte code pages only (else null): for each byte, 0 when it is not
  // a lead byte, else its row in `pairs` plus one.
  const unsigned char *leadRow;
  // Row r holds the characters of lead byte r with the trail bytes
  // trailFirst..trailLast; every other trail byte gives `otherTrail`.
  const WCHAR *pairs;
  unsigned char trailFirst;
  unsigned char trailLast;
  WCHAR otherTrail;
};

extern const CodePageTable kCodePageTables[];
extern const std::size_t kCodePageTableCount;

} // namespace zeb::platform
