// The stored messages: per language, zero-terminated 8-bit texts in the
// language's ANSI code page. The tables are generated at build time from
// messages/data/*.txt, the languages and the code range from the description
// that the message tools share (tools/gen_messages.py, tools/zebmsg.py).
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>

namespace zeb::messages {

// Messages exist only for the product's codes, kFirstMessageCode to
// kLastMessageCode; kMaxMessageBytes is the longest stored text, in bytes.
#define ZEB_MESSAGE_CATALOGUE(firstCode, lastCode, maxTextBytes)                                   \
  constexpr platform::ULONG kFirstMessageCode = firstCode;                                         \
  constexpr platform::ULONG kLastMessageCode = lastCode;                                           \
  constexpr int kMaxMessageBytes = maxTextBytes;
#include "MessageLanguages.inc"
constexpr std::size_t kMessageCodeSlots = kLastMessageCode - kFirstMessageCode + 1;
constexpr std::size_t kMessageLanguageCount = 0
#define ZEB_MESSAGE_LANGUAGE(id, tag, langId, codePage, name, locale, codes, distinct) +1
#include "MessageLanguages.inc"
    ;

struct MessageLanguage {
  platform::LANGID langId;
  platform::UINT codePage;
  const char *texts;
  // Per code slot the offset of its text in `texts`; 0 when it has none.
  const std::uint16_t *offsets;
};

// In the order in which the lookup tests them.
extern const MessageLanguage kMessageLanguages[kMessageLanguageCount];

// The language whose identifier equals `langId` exactly, or null.
inline const MessageLanguage *FindMessageLanguage(platform::LANGID langId) {
  for (const MessageLanguage &language : kMessageLanguages)
    if (language.langId == langId)
      return &language;
  return nullptr;
}

// The stored text of `code` in `language`, or null when it has none.
inline const char *FindMessageText(const MessageLanguage &language, platform::ULONG code) {
  platform::ULONG slot = code - kFirstMessageCode; // wraps around below the range
  if (slot >= kMessageCodeSlots || language.offsets[slot] == 0)
    return nullptr;
  return language.texts + language.offsets[slot];
}

} // namespace zeb::messages
