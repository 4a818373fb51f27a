/*
 * Checks ZEBGetErrorCode against the generated catalogue: a catalogued code gives its exact name
 * as 16-bit text, and any other value gives its lower-case %x text with no leading zeros. The hex
 * texts come from one buffer per thread, so a second uncatalogued lookup on the same thread
 * overwrites the first. Other threads' texts stay intact, and a thread's buffer outlives the
 * thread until a later thread takes it over. Catalogued names come back as fixed pointers and
 * never touch that buffer.
 */
#include <ZEBError/ZEBError.h>

#include "WideText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Row {
  ZEB_ULONG code;
  const char *name;
};
// Each ZEB_ERROR(code, name) entry of the include file becomes {code, "name"} through stringizing,
// so the table follows the catalogue without being written out by hand.
const Row kRows[] = {
#define ZEB_ERROR(code, name) {code, #name},
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
};

TEST(ErrorCode, EveryCatalogueRowYieldsItsOwnName) {
  ASSERT_EQ(std::size(kRows), 305u);
  std::set<std::string> names;
  for (const Row &row : kRows) {
    EXPECT_EQ(U8(ZEBGetErrorCode(row.code)), row.name) << std::hex << row.code;
    names.insert(U8(ZEBGetErrorCode(row.code)));
  }
  // 305 distinct names also prove 305 distinct codes, since a repeated code would yield the same
  // name twice.
  EXPECT_EQ(names.size(), 305u);
}

TEST(ErrorCode, NamesAreKeptLetterForLetter) {
  EXPECT_EQ(U8(ZEBGetErrorCode(0xC201001A)), "E_EXAMPLE_ZEB_ERROR");
  EXPECT_EQ(U8(ZEBGetErrorCode(0xC201001B)), "E_FILE_NOT_FOUND");
  EXPECT_EQ(U8(ZEBGetErrorCode(0xC201016E)), "E_TQBURNER_OPEN_TRAY");
  for (const char *odd :
       {"E_PRODUCTON_MISSING_FILES", "E_MEL_BNDING_BOX_APPLY2DTRANSFORMS_FAILED",
        "E_QX71LOADER_TOO_MANY_BUTTONS", "E_V71LOADER_INVALID_MENU_OBJECT_TYPE"}) {
    bool found = false;
    for (const Row &row : kRows)
      found |= U8(ZEBGetErrorCode(row.code)) == odd;
    EXPECT_TRUE(found) << odd;
  }
}

TEST(ErrorCode, UncataloguedValuesGiveLowerCaseHex) {
  const std::pair<ZEB_ULONG, const char *> cases[] = {
      {0xC2010025, "c2010025"},
      {0xC201016F, "c201016f"},
      {0xC2010019, "c2010019"},
      {0x80004005, "80004005"},
      {0, "0"},
      {0xFFFFFFFF, "ffffffff"},
      {0x1B, "1b"},
      {0x8201001B, "8201001b"},
      {0x00000010, "10"},
  };
  for (auto [code, text] : cases)
    EXPECT_EQ(U8(ZEBGetErrorCode(code)), text);
}

TEST(ErrorCode, EveryUnassignedNumberInTheRangeFallsBackToHex) {
  std::set<ZEB_ULONG> assigned;
  for (const Row &row : kRows)
    assigned.insert(row.code);
  int unassigned = 0;
  // The range holds 0x16E - 0x1A + 1 = 341 numbers; 36 unassigned leave 305, so every catalogued
  // code lies inside it.
  for (ZEB_ULONG code = 0xC201001A; code <= 0xC201016E; ++code) {
    if (assigned.count(code))
      continue;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
    EXPECT_EQ(U8(ZEBGetErrorCode(code)), hex);
    ++unassigned;
  }
  EXPECT_EQ(unassigned, 36);
}

TEST(ErrorCode, UncataloguedTextsShareOneBufferPerThread) {
  unsigned short *first = ZEBGetErrorCode(0x80004005);
  EXPECT_EQ(U8(first), "80004005");
  unsigned short *second = ZEBGetErrorCode(0x1B);
  // Both hex texts go to the same buffer, so first now reads the second value.
  EXPECT_EQ(first, second);
  EXPECT_EQ(U8(first), "1b");
  // A catalogued lookup leaves the buffer alone and always gives one pointer.
  unsigned short *name = ZEBGetErrorCode(0xC201001B);
  EXPECT_EQ(name, ZEBGetErrorCode(0xC201001B));
  EXPECT_EQ(U8(first), "1b");
}

TEST(ErrorCode, ThreadsNeverOverwriteEachOthersText) {
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (ZEB_ULONG i = 0; i < 20000; ++i) {
        // The thread number fills the top four bits, e.g. t = 2 and i = 0x1B give 0x2000001B; no
        // value starts with C, so every lookup takes the hex path and writes the thread's buffer.
        ZEB_ULONG value = (static_cast<ZEB_ULONG>(t) << 28) | i;
        unsigned short *text = ZEBGetErrorCode(value);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(value));
        if (U8(text) != hex)
          ++mismatches[t];
      }
    });
  }
  for (auto &thread : threads)
    thread.join();
  for (int m : mismatches)
    EXPECT_EQ(m, 0);
}

// A worker that looks a text up and hands the pointer on: the text stays
// readable after the worker has ended, while no later thread makes a lookup
// of the same kind.
TEST(ErrorCode, HexTextOutlivesTheThreadThatLookedItUp) {
  const unsigned short *own = ZEBGetErrorCode(0x1B); // this thread's buffer
  const unsigned short *handed = nullptr;
  std::thread([&] { handed = ZEBGetErrorCode(0x80004005); }).join();
  std::thread([] { EXPECT_EQ(U8(ZEBGetErrorCode(0xC201001B)), "E_FILE_NOT_FOUND"); }).join();
  EXPECT_EQ(U8(handed), "80004005");
  // This is the same pointer as before: this thread's buffer stayed its own, while the worker's
  // text, checked again next, survived.
  EXPECT_EQ(ZEBGetErrorCode(0x2B), own);
  EXPECT_EQ(U8(handed), "80004005");
}

// Buffers of ended threads are taken over by later ones, so that memory
// follows the most threads alive at once, not the number ever started.
TEST(ErrorCode, LaterThreadsReuseTheBuffersOfEndedOnes) {
  std::set<const unsigned short *> buffers;
  // Each thread is joined before the next starts, so at most one is alive and all 200 land on one
  // buffer.
  for (int i = 0; i < 200; ++i)
    std::thread([&] { buffers.insert(ZEBGetErrorCode(0x80004005)); }).join();
  EXPECT_EQ(buffers.size(), 1u);
}

} // namespace
