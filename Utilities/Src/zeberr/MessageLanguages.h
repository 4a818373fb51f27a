// The twelve languages of the message catalogue, as zeberr names them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeberr {

struct MessageLanguage {
  const char *tag; // "de-DE"
  std::uint16_t langId;
  const char *name;   // "German (Germany)"
  const char *locale; // the Linux locale that makes it the machine's language
};

// In the catalogue's order.
const std::vector<MessageLanguage> &MessageLanguages();

struct ParsedLanguages {
  std::vector<MessageLanguage> languages;
  std::string error; // empty when the argument was understood
};

// "de-DE" or "de_DE" (any case), a language identifier "0x0407", or "all".
ParsedLanguages ParseLanguageArgument(std::string_view text);

} // namespace zeberr
