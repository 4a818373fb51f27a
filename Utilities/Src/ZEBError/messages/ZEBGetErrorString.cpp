// ZEBGetErrorString and ZEBGetFormattedError: the message of a code in the
// system default language, else its symbolic name or hexadecimal text.
#include "messages/MessageLookup.h"

#include <ZEBError/ZEBErrorCatalogue.h>

namespace {

unsigned short *GetErrorString(ZEB_ULONG code) {
  if (zeb::platform::WCHAR *message = zeb::messages::LookUpMessage(code))
    return zeb::platform::ToExport(message);
  return ZEBGetErrorCode(code);
}

} // namespace

extern "C" unsigned short *ZEBGetErrorString(ZEB_ULONG code) { return GetErrorString(code); }

// The same operation under a second name; it formats nothing itself.
extern "C" unsigned short *ZEBGetFormattedError(ZEB_ULONG code) { return GetErrorString(code); }
