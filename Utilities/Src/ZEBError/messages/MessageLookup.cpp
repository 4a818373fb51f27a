// ZEBGetErrorString and ZEBGetFormattedError: the message of a code in the
// system default language, else its symbolic name or hexadecimal text.
#include "messages/ConversionCodePage.h"
#include "messages/MessageTables.h"

#include <ZEBError/ZEBErrorCatalogue.h>

namespace zeb::messages {

using namespace platform;

namespace {

// A returned message lives in a buffer of the calling thread, so that a text
// stays valid until that thread's next lookup whatever other threads do.
thread_local WCHAR t_message[kMaxMessageBytes + 1];

// The converted message of `code`, or null when there is none.
WCHAR *LookUpMessage(ULONG code) {
  const MessageLanguage *language = FindMessageLanguage(GetSystemDefaultLangID());
  if (!language)
    return nullptr;
  const char *text = FindMessageText(*language, code);
  if (!text)
    return nullptr;
  UINT codePage = ConversionCodePage();
  int capacity = lstrlenA(text) + 1; // no character of these code pages takes more units than bytes
  if (MultiByteToWideChar(codePage, 0, text, -1, t_message, capacity) == 0)
    return nullptr;
  return t_message;
}

unsigned short *GetErrorString(ULONG code) {
  if (WCHAR *message = LookUpMessage(code))
    return ToExport(message);
  return ZEBGetErrorCode(code);
}

} // namespace
} // namespace zeb::messages

extern "C" unsigned short *ZEBGetErrorString(ZEB_ULONG code) {
  return zeb::messages::GetErrorString(code);
}

extern "C" unsigned short *ZEBGetFormattedError(ZEB_ULONG code) {
  return zeb::messages::GetErrorString(code);
}
