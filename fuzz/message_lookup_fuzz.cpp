// The message lookup under any code, any language identifier and any thread
// locale (and so any conversion code page).
//
// The system default language is read once per process (as Windows keeps it
// until a restart), so ZEBGetErrorString itself runs in the language of the
// process's locale environment (scripts/fuzz.sh runs this target under more
// than one); every other language identifier goes through the same table
// search and conversion that the lookup makes, into a buffer of the lookup's
// size. The lookup (its object library, and the exports compiled in) is the
// target's own copy, so that SetThreadLocale here changes the thread locale
// that the lookup sees.
#include "messages/ConversionCodePage.h"
#include "messages/MessageTables.h"

#include <ZEBError/ZEBErrorCatalogue.h>

#include "FuzzCheck.h"
#include "FuzzLocale.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

using namespace zeb::platform;
using namespace zeb::messages;

namespace {

std::u16string Text(const unsigned short *text) {
  FUZZ_CHECK(text != nullptr);
  std::u16string copy(reinterpret_cast<const char16_t *>(text));
  return copy;
}

ULONG PickCode(FuzzedDataProvider &input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
  case 0:
    return input.ConsumeIntegral<ULONG>();
  case 1: // around the product's range
    return 0xC2010000 + input.ConsumeIntegralInRange<ULONG>(0, 0x180);
  default: // one with a message in some language
    return kFirstMessageCode +
           input.ConsumeIntegralInRange<ULONG>(0, static_cast<ULONG>(kMessageCodeSlots - 1));
  }
}

LANGID PickLanguage(FuzzedDataProvider &input) {
  if (input.ConsumeBool())
    return input.ConsumeIntegral<LANGID>();
  return input.PickValueInArray(kMessageLanguages).langId;
}

// The lookup in the process's own language.
void CheckExport(ULONG code) {
  std::u16string message = Text(ZEBGetErrorString(code));
  FUZZ_CHECK(Text(ZEBGetFormattedError(code)) == message);
  std::u16string name = Text(ZEBGetErrorCode(code));
  const MessageLanguage *language = FindMessageLanguage(GetSystemDefaultLangID());
  const char *stored = language ? FindMessageText(*language, code) : nullptr;
  // No message, or a thread code page that cannot convert it: the name.
  if (!stored || MultiByteToWideChar(ConversionCodePage(), 0, stored, -1, nullptr, 0) == 0) {
    FUZZ_CHECK(message == name);
    return;
  }
  FUZZ_CHECK(!message.empty() && message.size() <= std::strlen(stored));
}

// What the lookup would give in `langId`: the stored text converted with the
// conversion code page into a buffer of the lookup's size.
void CheckLanguage(LANGID langId, ULONG code) {
  const MessageLanguage *language = FindMessageLanguage(langId);
  if (!language) {
    for (const MessageLanguage &known : kMessageLanguages)
      FUZZ_CHECK(known.langId != langId);
    return;
  }
  const char *stored = FindMessageText(*language, code);
  if (!stored) {
    FUZZ_CHECK(code - kFirstMessageCode >= kMessageCodeSlots ||
               language->offsets[code - kFirstMessageCode] == 0);
    return;
  }
  int bytes = lstrlenA(stored);
  FUZZ_CHECK(bytes >= 1 && bytes <= kMaxMessageBytes);
  UINT codePage = ConversionCodePage();
  int needed = MultiByteToWideChar(codePage, 0, stored, -1, nullptr, 0);
  if (needed == 0)
    return; // a thread code page without a table: the lookup falls back to the name
  FUZZ_CHECK(needed <= bytes + 1);
  std::unique_ptr<WCHAR[]> buffer(new WCHAR[kMaxMessageBytes + 1]);
  FUZZ_CHECK(MultiByteToWideChar(codePage, 0, stored, -1, buffer.get(), bytes + 1) == needed);
  FUZZ_CHECK(std::char_traits<WCHAR>::length(buffer.get()) == std::size_t(needed - 1));
  // In its own code page a message reads as the characters it was written in.
  if (codePage == language->codePage)
    for (int i = 0; i < needed - 1; ++i)
      FUZZ_CHECK(buffer[i] != 0xFFFD && buffer[i] >= 0x20);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz_locale::PickLocale(input);
  while (input.remaining_bytes() > 0) {
    ULONG code = PickCode(input);
    CheckExport(code);
    CheckLanguage(PickLanguage(input), code);
  }
  return 0;
}
