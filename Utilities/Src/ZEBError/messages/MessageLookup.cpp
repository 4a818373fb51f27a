#include "messages/MessageLookup.h"
#include "messages/ConversionCodePage.h"
#include "messages/LookupBuffers.h"
#include "messages/MessageTables.h"

namespace zeb::messages {

using namespace platform;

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
  WCHAR *const message = ThreadLookupBuffers().message;
  if (MultiByteToWideChar(codePage, 0, text, -1, message, capacity) == 0)
    return nullptr;
  return message;
}

} // namespace zeb::messages
