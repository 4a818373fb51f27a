// The COM stand-in: BSTRs and CComBSTR, SAFEARRAYs and VARIANTs, error
// objects, per-thread COM membership and the class registry.
#include "ComTestSupport.h"

#include <ZEBError/ZEBAtl.h>

#include <cstring>
#include <thread>

namespace {

using namespace comtest;
using ATL::CAtlException;
using ATL::CComBSTR;

class ComStandIn : public LeakCheckedTest {};

// Takes exactly SysStringLen units, so embedded zero units survive and a trailing odd byte is
// dropped.
std::u16string Units(BSTR text) { return std::u16string(text, SysStringLen(text)); }

TEST_F(ComStandIn, StringsKeepTheirLengthAndAreTerminated) {
  struct Case {
    BSTR text;
    UINT bytes;
    std::u16string units;
  };
  const char16_t withZero[] = u"a\0b";
  // Byte counts follow the call: SysAllocString stops at the first zero unit, SysAllocStringLen
  // takes the units given (zero-filled for nullptr), and SysAllocStringByteLen keeps an odd byte
  // count. So "abc" with 3 bytes holds one whole unit 'a' | 'b' << 8 plus a half unit that
  // SysStringLen does not count.
  Case cases[] = {
      {SysAllocString(u"abc"), 6, u"abc"},
      {SysAllocString(u""), 0, u""},
      {SysAllocString(withZero), 2, u"a"}, // up to the first zero unit
      {SysAllocStringLen(withZero, 3), 6, std::u16string(withZero, 3)},
      {SysAllocStringLen(u"abcdef", 2), 4, u"ab"},
      {SysAllocStringLen(nullptr, 2), 4, std::u16string(2, u'\0')},
      {SysAllocStringByteLen("abc", 3), 3, std::u16string(1, u'a' | (u'b' << 8))},
      {SysAllocStringByteLen(nullptr, 5), 5, std::u16string(2, u'\0')},
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.text, nullptr);
    EXPECT_EQ(SysStringByteLen(c.text), c.bytes);
    EXPECT_EQ(Units(c.text), c.units);
    // The terminator sits in the unit after the last whole or half unit: 3 bytes put it at index
    // (3 + 1) / 2 = 2, and 6 bytes at index 3.
    EXPECT_EQ(c.text[(c.bytes + 1) / 2], 0) << "terminator after " << c.bytes << " bytes";
    SysFreeString(c.text);
  }
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST_F(ComStandIn, StringAllocationsFailOnRequest) {
  // One allocation succeeds and every later one, narrow or wide, fails until -1 lifts the limit.
  ComFailStringAllocationsAfter(1);
  BSTR first = SysAllocString(u"x");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(SysAllocString(u"y"), nullptr);
  EXPECT_EQ(SysAllocStringByteLen("y", 1), nullptr);
  ComFailStringAllocationsAfter(-1);
  BSTR again = SysAllocString(u"z");
  EXPECT_NE(again, nullptr);
  SysFreeString(first);
  SysFreeString(again);
  // 0x80000000 units are 0x100000000 bytes, beyond what a 32-bit length holds, so the request
  // fails instead of wrapping.
  EXPECT_EQ(SysAllocStringLen(u"x", 0x80000000u), nullptr) << "byte length overflows";
}

TEST_F(ComStandIn, CComBSTRCopiesByteForByte) {
  // Five bytes with a zero as the second: a copy that stopped at the first zero or rounded to
  // whole units would fail the length or memcmp checks.
  BSTR odd = SysAllocStringByteLen("a\0bcd", 5); // odd byte length, embedded zero
  CComBSTR original;
  original.Attach(odd);
  CComBSTR copy(original);
  ASSERT_NE(copy.m_str, original.m_str);
  EXPECT_EQ(copy.ByteLength(), 5u);
  EXPECT_EQ(std::memcmp(copy.m_str, original.m_str, 5), 0);

  CComBSTR assigned(u"old");
  assigned = copy;
  EXPECT_EQ(assigned.ByteLength(), 5u);
  CComBSTR moved(std::move(assigned));
  // Moving leaves the source empty rather than sharing the BSTR.
  EXPECT_EQ(assigned.m_str, nullptr);
  EXPECT_EQ(moved.ByteLength(), 5u);

  CComBSTR none;
  CComBSTR noneCopy(none);
  EXPECT_EQ(noneCopy.m_str, nullptr);
  EXPECT_TRUE(!noneCopy);
  BSTR detached = moved.Detach();
  EXPECT_EQ(moved.m_str, nullptr);
  SysFreeString(detached);
}

TEST_F(ComStandIn, CComBSTRThrowsOutOfMemoryAndKeepsItsText) {
  CComBSTR target(u"kept");
  CComBSTR source(u"new text");
  // Zero allows no allocation at all, so each of the three cases below must throw before anything
  // is stored.
  ComFailStringAllocationsAfter(0);
  for (int i = 0; i < 3; ++i) {
    try {
      switch (i) {
      case 0:
        target = source;
        break;
      case 1:
        target = u"literal";
        break;
      case 2:
        CComBSTR copy(source);
        break;
      }
      ADD_FAILURE() << "no exception in case " << i;
    } catch (const CAtlException &e) {
      // All three failures report the same HRESULT.
      EXPECT_EQ(static_cast<std::uint32_t>(e.m_hr), 0x8007000Eu);
    }
  }
  ComFailStringAllocationsAfter(-1);
  // The failed assignments left the old text in place, so the target still reads "kept".
  EXPECT_EQ(Units(target), u"kept");
}

TEST_F(ComStandIn, ThreadsJoinComOnePerThread) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // A repeat with the same model is counted and answered S_FALSE; the mismatched and
  // reserved-argument calls below are refused and not counted, since two CoUninitialize calls then
  // leave COM.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
  std::thread([] {
    // Another thread has its own membership and may pick the other model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize(); // the second counted call leaves COM
  CoUninitialize(); // one too many: no effect
  // Having left, the thread may join with the other model.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
}

// What CoCreateInstance gives on a thread that never joined COM: while some
// thread is in the multithreaded apartment the thread uses it (the class is
// looked up), otherwise CO_E_NOTINITIALIZED.
TEST_F(ComStandIn, AThreadOutsideComUsesTheMultithreadedApartmentWhileItExists) {
  // Runs CoCreateInstance on a new thread that never called CoInitializeEx; GUID_NULL has no
  // registration, so REGDB_E_CLASSNOTREG shows the call reached the class lookup, and
  // CO_E_NOTINITIALIZED shows it did not.
  auto outside = [] {
    HRESULT hr = S_OK;
    std::thread([&hr] {
      ComPtr<IUnknown> p;
      hr = CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid());
    }).join();
    return hr;
  };
  EXPECT_EQ(outside(), CO_E_NOTINITIALIZED);
  {
    ComThread sta(COINIT_APARTMENTTHREADED);
    EXPECT_EQ(outside(), CO_E_NOTINITIALIZED) << "a single-threaded apartment is no one else's";
  }
  {
    ComThread mta(COINIT_MULTITHREADED);
    // With two members, the apartment outlives either one alone; the check after the block shows
    // it gone once both have left.
    ComThread again(COINIT_MULTITHREADED);
    EXPECT_EQ(outside(), REGDB_E_CLASSNOTREG);
  }
  EXPECT_EQ(outside(), CO_E_NOTINITIALIZED) << "the apartment ends with its last thread";
  // A thread that ends inside the apartment leaves it as it ends.
  std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }).join();
  EXPECT_EQ(outside(), CO_E_NOTINITIALIZED);
  // A thread that uses the apartment implicitly may still join either model.
  ComThread mta(COINIT_MULTITHREADED);
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  }).join();
}

constexpr CLSID kFakeClass = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST_F(ComStandIn, CreationGoesThroughTheLatestMatchingRegistration) {
  auto make = []() -> IUnknown * { return new PlainObject; };
  ComThread com;
  ComPtr<IUnknown> p;
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(p);
  {
    constexpr DWORD kLocalServer = 0x4;
    // Registered for the local-server context only: an in-process request misses it, while
    // CLSCTX_ALL includes it.
    ClassRegistration local(kFakeClass, make, kLocalServer);
    EXPECT_EQ(
        CoCreateInstance(kFakeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.ReceiveVoid()),
        REGDB_E_CLASSNOTREG)
        << "registered for another context";
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
              S_OK);
    EXPECT_TRUE(p);
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IErrorInfo, p.ReceiveVoid()),
              E_NOINTERFACE);
    // A failed creation leaves p empty rather than holding the created object.
    EXPECT_FALSE(p);
    PlainObject outer;
    // A non-null outer object asks for aggregation, which the registration refuses.
    EXPECT_EQ(CoCreateInstance(kFakeClass, &outer, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
              CLASS_E_NOAGGREGATION);
    {
      int made = 0;
      ClassRegistration shadow(kFakeClass, [&made]() -> IUnknown * {
        ++made;
        return new PlainObject;
      });
      EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
                S_OK);
      EXPECT_EQ(made, 1) << "the later registration hides the earlier one";
    }
    // Once the shadow's scope ends, the earlier registration serves again.
    EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
              S_OK);
  }
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, p.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
  // An unknown cookie is rejected rather than ignored.
  EXPECT_EQ(CoRevokeClassObject(0xDEAD), CO_E_OBJNOTREG);
  // The out pointer is checked first: the answer is E_POINTER even though kFakeClass is no longer
  // registered.
  EXPECT_EQ(CoCreateInstance(kFakeClass, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

// A server that loads asks whether its class is served already, on a thread
// that need not have joined COM.
TEST_F(ComStandIn, TheClassObjectIsFoundWithoutJoiningCom) {
  // This thread is not asked to join COM in this test, so every result below comes from the
  // registry alone.
  ComPtr<IUnknown> p;
  EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_ALL, nullptr, IID_IUnknown, p.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(p);
  {
    ClassRegistration registered(kFakeClass, []() -> IUnknown * { return new PlainObject; });
    // The class object answers for IClassFactory, and the in-process request matches a
    // registration made without a context.
    EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               p.ReceiveVoid()),
              S_OK);
    EXPECT_TRUE(p);
    EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_ALL, nullptr, IID_IErrorInfo, p.ReceiveVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(p);
    constexpr DWORD kLocalServer = 0x4;
    // The local-server context misses this registration, the reverse of the previous test.
    EXPECT_EQ(CoGetClassObject(kFakeClass, kLocalServer, nullptr, IID_IUnknown, p.ReceiveVoid()),
              REGDB_E_CLASSNOTREG);
  }
  EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_ALL, nullptr, IID_IUnknown, p.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoGetClassObject(kFakeClass, CLSCTX_ALL, nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ComStandIn, ErrorObjectsKeepCopiesOfWhatIsSet) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.Receive()), S_OK);
  char16_t text[] = u"description";
  const GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(create->SetDescription(text), S_OK);
  EXPECT_EQ(create->SetSource(nullptr), S_OK);
  EXPECT_EQ(create->SetGUID(guid), S_OK);
  EXPECT_EQ(create->SetHelpContext(42), S_OK);
  text[0] = u'X'; // the object holds its own copy

  ComPtr<IErrorInfo> info;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid()), S_OK);
  ComPtr<IUnknown> viaCreate, viaInfo;
  create->QueryInterface(IID_IUnknown, viaCreate.ReceiveVoid());
  info->QueryInterface(IID_IUnknown, viaInfo.ReceiveVoid());
  // Both interfaces reach the same IUnknown, so they belong to one object.
  EXPECT_EQ(viaCreate.Get(), viaInfo.Get()) << "one identity";

  EXPECT_EQ(DescriptionOf(info.Get()), "description");
  // source starts at a non-null sentinel, so the check below sees GetSource write null rather than
  // leave the value untouched.
  BSTR first = nullptr, second = nullptr, source = reinterpret_cast<BSTR>(1);
  info->GetDescription(&first);
  info->GetDescription(&second);
  EXPECT_NE(first, second) << "each call hands out a new BSTR";
  SysFreeString(first);
  SysFreeString(second);
  EXPECT_EQ(info->GetSource(&source), S_OK);
  EXPECT_EQ(source, nullptr);
  GUID got{};
  DWORD context = 0;
  info->GetGUID(&got);
  info->GetHelpContext(&context);
  EXPECT_TRUE(IsEqualGUID(got, guid));
  EXPECT_EQ(context, 42u);

  ComPtr<IUnknown> none;
  EXPECT_EQ(info->QueryInterface(IID_IClassFactory, none.ReceiveVoid()), E_NOINTERFACE);
  EXPECT_FALSE(none);
}

TEST_F(ComStandIn, ArraysHoldReferencesAndHonourTheirBounds) {
  ComPtr<IErrorInfo> a = MakeErrorInfo(u"A");
  ComPtr<IErrorInfo> b = MakeErrorInfo(u"B");
  long objects = ComGetLiveCounts().objects;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UNKNOWN;
  // Three elements from lower bound -2 cover indices -2, -1 and 0, so the upper bound is -2 + 3 -
  // 1 = 0.
  v.parray = SafeArrayCreateVector(VT_UNKNOWN, -2, 3);
  ASSERT_NE(v.parray, nullptr);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetDim(v.parray), 1u);
  EXPECT_EQ(SafeArrayGetLBound(v.parray, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
  EXPECT_EQ(lower, -2);
  EXPECT_EQ(upper, 0);
  // The vector has one dimension; asking for the second is out of range.
  EXPECT_EQ(SafeArrayGetLBound(v.parray, 2, &lower), DISP_E_BADINDEX);
  VARTYPE type = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(v.parray, &type), S_OK);
  EXPECT_EQ(type, VT_UNKNOWN);

  LONG index = -2;
  EXPECT_EQ(SafeArrayPutElement(v.parray, &index, a.Get()), S_OK);
  index = 0;
  EXPECT_EQ(SafeArrayPutElement(v.parray, &index, b.Get()), S_OK);
  // Replacing an element releases the old one, so the array's reference to b goes.
  EXPECT_EQ(SafeArrayPutElement(v.parray, &index, a.Get()), S_OK); // replaces b
  index = 1;
  EXPECT_EQ(SafeArrayPutElement(v.parray, &index, b.Get()), DISP_E_BADINDEX);
  a.Reset();
  b.Reset();
  // After both resets, b has no holder left and is freed, while a is still held twice by the
  // array.
  EXPECT_EQ(ComGetLiveCounts().objects, objects - 1) << "b was released, a is held";

  std::vector<std::string> got;
  for (LONG i = -2; i <= 0; ++i) {
    ComPtr<IUnknown> element;
    EXPECT_EQ(SafeArrayGetElement(v.parray, &i, element.ReceiveVoid()), S_OK);
    got.push_back(DescriptionOf(element.Get()));
  }
  // Index -1 was never set and reads back as a null element.
  EXPECT_EQ(got, (std::vector<std::string>{"A", "<no element>", "A"}));
  index = -3;
  IUnknown *outside = nullptr;
  // -3 lies below the lower bound.
  EXPECT_EQ(SafeArrayGetElement(v.parray, &index, &outside), DISP_E_BADINDEX);

  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // Clearing the variant destroys the array, which releases both references to a and frees it.
  EXPECT_EQ(ComGetLiveCounts().objects, objects - 2);
}

TEST_F(ComStandIn, VectorsOfInterfacesOnlyAndVariantsFreeWhatTheyHold) {
  // Only VT_UNKNOWN vectors are made; other element types give null.
  for (VARTYPE other : {VT_BSTR, VT_DISPATCH, VT_I4})
    EXPECT_EQ(SafeArrayCreateVector(other, 0, 1), nullptr) << other;
  SAFEARRAY *empty = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
  ASSERT_NE(empty, nullptr);
  LONG upper = 0;
  SafeArrayGetUBound(empty, 1, &upper);
  // An empty vector from 0 has upper bound 0 + 0 - 1 = -1.
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);

  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"owned");
  EXPECT_EQ(VariantClear(&v), S_OK);
  v.vt = VT_UNKNOWN;
  // Detach hands the reference to the variant, which VariantClear then releases.
  v.punkVal = MakeErrorInfo(u"held").Detach();
  EXPECT_EQ(VariantClear(&v), S_OK);
  v.vt = 0x7F;
  // An unknown type tag is reported, not cleared.
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, 0x7F) << "left in place";
}

} // namespace
