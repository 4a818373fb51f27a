// The message lookup: the stored text of a code in the system default
// language, converted to UTF-16 with the conversion code page.
#pragma once

#include "platform/Platform.h"

namespace zeb::messages {

// The message of `code`, or null when the system default language has none or
// its conversion fails. The text lives in the calling thread's lookup buffers
// (messages/LookupBuffers.h): valid until that thread's next message lookup,
// and after the thread has ended until a later thread reuses the buffers.
platform::WCHAR *LookUpMessage(platform::ULONG code);

} // namespace zeb::messages
