// What the error-stack client offers the rest of the library: one push of a
// message onto the process error stack, and the texts its debugger lines share.
#pragma once

#include "platform/Platform.h"

namespace zeb {

// The source name that starts every debugger line of the error reporting.
inline constexpr platform::WCHAR kReportingSourceFile[] = ZTEXT(".\\ZEBError");

// Texts go to the formatter as arguments of the export type.
inline unsigned short *ReportingArg(const platform::WCHAR *text) {
  return platform::ToExport(const_cast<platform::WCHAR *>(text));
}

// Sends a pending clear, then `message`, to a new error-stack instance; with
// no server the message is dropped and a pending clear stays pending.
void PushToErrorStack(unsigned short *message);

} // namespace zeb
