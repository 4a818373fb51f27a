// The sizes of the public types in this build against the interface: the
// 32-bit and 64-bit DLLs and the Linux library share it. Codes, HRESULTs and
// id-timer ids are 32-bit on every platform; a structure grows only by its
// pointers.
#include <ZEBError/ZEBError.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

static_assert(std::is_unsigned<ZEB_ULONG>::value, "codes are unsigned");
static_assert(std::is_signed<ZEB_LONG>::value, "HRESULTs and id-timer ids are signed");
static_assert(std::is_same<decltype(&ZEBIdTimerStart), void (*)(ZEB_LONG, char *)>::value,
              "ZEBIdTimerStart takes a signed 32-bit id");
static_assert(std::is_same<decltype(&ZEIIdTimerEnd), void (*)(ZEB_LONG, char *)>::value,
              "ZEIIdTimerEnd takes a signed 32-bit id");
static_assert(std::is_same<decltype(&ZEBGetErrorCode), unsigned short *(*)(ZEB_ULONG)>::value,
              "the catalogue takes an unsigned 32-bit code");
static_assert(std::is_same<decltype(&foo), ZEB_LONG (*)()>::value, "foo returns an HRESULT");

namespace {

struct Size {
  const char *type;
  size_t actual;
  size_t with32BitPointers;
  size_t with64BitPointers;
};

TEST(Abi, PublicTypesHaveTheirSizeForThePointerWidth) {
  const Size sizes[] = {
      {"ZEB_ULONG", sizeof(ZEB_ULONG), 4, 4},
      {"ZEB_LONG", sizeof(ZEB_LONG), 4, 4},
      {"unsigned short (wide text unit)", sizeof(unsigned short), 2, 2},
      {"CZEBSystemState::E_STATE", sizeof(CZEBSystemState::E_STATE), 4, 4},
      {"ZEBErrStr", sizeof(ZEBErrStr), 4, 8},               // the text
      {"CZEBTimer", sizeof(CZEBTimer), 8, 16},              // the key (int, padded), the context
      {"CZEBSystemState", sizeof(CZEBSystemState), 20, 24}, // the vtable, four 32-bit counters
      {"ATL::CComBSTR", sizeof(ATL::CComBSTR), 4, 8},       // the BSTR
      {"ATL::CAtlException", sizeof(ATL::CAtlException), 4, 4},
  };
  const bool wide = sizeof(void *) == 8;
  std::printf("%d-bit pointers\n", wide ? 64 : 32);
  for (const Size &s : sizes) {
    std::printf("  sizeof(%s) = %u\n", s.type, static_cast<unsigned>(s.actual));
    EXPECT_EQ(s.actual, wide ? s.with64BitPointers : s.with32BitPointers) << s.type;
  }
}

} // namespace
