/*
 * Holds the language table built once from MessageLanguages.inc and turns a --lang argument into
 * languages from it. ParseLanguageArgument accepts "all" in any case, a 0x identifier of one to
 * four hex digits compared by value, or a tag compared by SameTag. The first table entry that
 * matches is returned, and a miss lists every tag in the error.
 */
#include "MessageLanguages.h"

#include <cctype>
#include <cstdlib>

namespace zeberr {

const std::vector<MessageLanguage> &MessageLanguages() {
  static const std::vector<MessageLanguage> languages = {
#define ZEB_MESSAGE_LANGUAGE(id, tag, langId, codePage, name, locale, codes, distinct)             \
  {tag, langId, name, locale},
#include "MessageLanguages.inc"
  };
  return languages;
}

namespace {

bool SameTag(std::string_view tag, std::string_view text) {
  if (tag.size() != text.size())
    return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    // Only the argument side maps '_' to '-', so de_DE and DE-de both match the tag de-DE.
    char a = tag[i], b = text[i] == '_' ? '-' : text[i];
    if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
      return false;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text)
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return out + "'";
}

std::string Choices() {
  std::string out;
  for (const MessageLanguage &language : MessageLanguages())
    out += std::string(out.empty() ? "" : ", ") + language.tag;
  return out;
}

} // namespace

ParsedLanguages ParseLanguageArgument(std::string_view text) {
  ParsedLanguages parsed;
  if (SameTag("all", text)) {
    parsed.languages = MessageLanguages();
    return parsed;
  }
  // At most four digits after 0x, so strtoul cannot overflow, and 0x407 equals 0x0407.
  bool hex =
      text.size() > 2 && text.size() <= 6 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  for (std::size_t i = 2; hex && i < text.size(); ++i)
    hex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  unsigned long langId = hex ? std::strtoul(std::string(text.substr(2)).c_str(), nullptr, 16) : 0;
  for (const MessageLanguage &language : MessageLanguages()) {
    if (hex ? language.langId == langId : SameTag(language.tag, text)) {
      parsed.languages.push_back(language);
      return parsed;
    }
  }
  parsed.error = Quoted(text) + " is not a language of the catalogue (" + Choices() +
                 ", their identifiers such as 0x0407, or all)";
  return parsed;
}

} // namespace zeberr
