#include "messages/ConversionCodePage.h"

#include <atomic>

namespace zeb::messages {

using namespace platform;

namespace {

// The process-wide conversion-rule slot. Threads that make their first
// conversion at the same time each choose, all with the same result, and
// store it with an atomic exchange; readers take it without a lock.
std::atomic<LONG> g_ConversionRule{static_cast<LONG>(ConversionRule::Undecided)};

// GetVersionExW's platform id of the Windows NT family, which rule A needs.
constexpr DWORD kNtPlatformId = 2;

} // namespace

ConversionRule ChooseConversionRule() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = 276; // sizeof(OSVERSIONINFOW)
  if (GetVersionExW(&info) && info.dwPlatformId == kNtPlatformId && info.dwMajorVersion >= 5)
    return ConversionRule::ThreadAnsiCodePage;
  return ConversionRule::ThreadLocaleCodePage;
}

UINT CodePageOfRule(ConversionRule rule) {
  if (rule == ConversionRule::ThreadAnsiCodePage)
    return CP_THREAD_ACP;
  char text[8] = {};
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE, text, 7) != 0 && text[0]) {
    UINT value = 0;
    for (const char *p = text; *p; ++p)
      value = value * 10 + static_cast<UINT>(*p - '0');
    if (value != 0)
      return value;
  }
  return GetACP();
}

UINT ConversionCodePage() {
  auto rule = static_cast<ConversionRule>(g_ConversionRule.load(std::memory_order_acquire));
  if (rule == ConversionRule::Undecided) {
    rule = ChooseConversionRule();
    g_ConversionRule.exchange(static_cast<LONG>(rule), std::memory_order_acq_rel);
  }
  return CodePageOfRule(rule);
}

} // namespace zeb::messages
