#include "messages/MessageLookup.h"
#include "messages/ConversionCodePage.h"
#include "messages/MessageTables.h"

namespace zeb::messages {

using namespace platform;

namespace {

// A returned message lives in a buffer of the calling thread, so that a text
// stays valid until that thread's next lookup whatever other threads do.
thread_local WCHAR t_message[kMaxMessageBytes + 1];

} // namespace

WCHAR *LookUpMessage(ULONG code) {
  const MessageLanguage *language = FindMessageLanguage(GetSystemDefaultLangID());
  if (!language)
    return nullptr;
  const char *text = FindMessageText(*language, code);
  if (!text)
    return nullptr;
  UINT codePage = ConversionCodePage();
  // No character of the stored code pages takes more UTF-16 units than bytes.
  int capacity = lstrlenA(text) + 1;
  if (MultiByteToWideChar(codePage, 0, text, -1, t_message, capacity) == 0)
    return nullptr;
  return t_message;
}

} // namespace zeb::messages
