// The sample error path `foo`: what a module does when a call fails (time
// the step, format the code, tell the debugger, push onto the error stack).
#include <ZEBError/ZEBErrStr.h>
#include <ZEBError/ZEBErrorStack.h>
#include <ZEBError/ZEBTimer.h>

#include "platform/Platform.h"
#include "reporting/ErrorStackClient.h"

using namespace zeb;
using namespace zeb::platform;

namespace {

constexpr WCHAR kReportFormat[] = ZTEXT("%s(%d): *** Error %s\n");
constexpr int kReportLine = 176;

} // namespace

extern "C" ZEB_LONG foo() {
  ZEBClearErrorStack();
  ZEBIdTimerStart(123, const_cast<char *>("ASDFas"));
  ZEIIdTimerEnd(123123, const_cast<char *>("asdfasdf"));
  ZEBErrStr code(static_cast<ZEB_ULONG>(E_FAIL));
  ZEBErrStr report(ReportingArg(kReportFormat), ReportingArg(kReportingSourceFile), kReportLine,
                   static_cast<unsigned short *>(code));
  OutputDebugStringW(FromExport(report));
  PushToErrorStack(report);
  return E_FAIL;
}
