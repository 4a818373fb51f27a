// The code page with which the library converts its stored 8-bit text to
// UTF-16. The rule that gives it is chosen once per process, by the first
// conversion; the code page itself is taken afresh for every conversion.
#pragma once

#include "platform/Platform.h"

namespace zeb::messages {

enum class ConversionRule : platform::LONG {
  Undecided = 0,
  // NT-based Windows 5.0 and later: CP_THREAD_ACP, resolved by the
  // conversion to the calling thread's ANSI code page.
  ThreadAnsiCodePage = 1,
  // Older Windows: the thread locale's LOCALE_IDEFAULTANSICODEPAGE, else GetACP.
  ThreadLocaleCodePage = 2,
};

// The code page for the conversion at hand.
platform::UINT ConversionCodePage();

// The rule the Windows version calls for (asked with GetVersionExW).
ConversionRule ChooseConversionRule();
// The code page that `rule` gives on the calling thread now.
platform::UINT CodePageOfRule(ConversionRule rule);

} // namespace zeb::messages
