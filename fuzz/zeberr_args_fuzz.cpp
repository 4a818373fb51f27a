// zeberr's arguments: any bytes as one CODE argument and as the language of
// --lang. Beyond finding crashes, it checks that an accepted code means one
// code however it is written, that an accepted language is the one named, and
// that a refusal is safe to print on a terminal.
#include "CodeArgument.h"
#include "MessageLanguages.h"

#include "FuzzCheck.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint32_t Accepted(const std::string &text) {
  zeberr::ParsedCode parsed = zeberr::ParseCodeArgument(text);
  FUZZ_CHECK(parsed.error.empty());
  return parsed.code;
}

bool AllOf(const std::string &text, int (*test)(int)) {
  for (char c : text)
    if (!test(static_cast<unsigned char>(c)))
      return false;
  return !text.empty();
}

// A refusal quotes the argument with its control characters escaped.
void CheckPrintable(const std::string &error) {
  for (char c : error)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

std::string Lower(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void CheckLanguage(const std::string &text) {
  zeberr::ParsedLanguages parsed = zeberr::ParseLanguageArgument(text);
  if (!parsed.error.empty()) {
    FUZZ_CHECK(parsed.languages.empty());
    CheckPrintable(parsed.error);
    return;
  }
  if (Lower(text) == "all") {
    FUZZ_CHECK(parsed.languages.size() == zeberr::MessageLanguages().size());
    return;
  }
  FUZZ_CHECK(parsed.languages.size() == 1);
  const zeberr::MessageLanguage &language = parsed.languages[0];
  std::string tag = Lower(text);
  for (char &c : tag)
    c = c == '_' ? '-' : c;
  bool named = tag == Lower(language.tag);
  bool numbered = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                  std::strtoul(text.c_str() + 2, nullptr, 16) == language.langId;
  FUZZ_CHECK(named || numbered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // An argument ends at its first zero byte, as argv does.
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.c_str();
  CheckLanguage(text);
  zeberr::ParsedCode parsed = zeberr::ParseCodeArgument(text);

  if (!parsed.error.empty()) {
    FUZZ_CHECK(parsed.code == 0);
    CheckPrintable(parsed.error);
    return 0;
  }

  // The same code in every other way of writing it.
  char canonical[32];
  std::snprintf(canonical, sizeof canonical, "0x%08X", parsed.code);
  FUZZ_CHECK(Accepted(canonical) == parsed.code);
  // Decimal, unless it has exactly eight digits: those read as hexadecimal.
  if (std::snprintf(canonical, sizeof canonical, "%u", parsed.code) != 8)
    FUZZ_CHECK(Accepted(canonical) == parsed.code);
  std::string upper = text;
  for (char &c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  FUZZ_CHECK(Accepted(upper) == parsed.code);

  // Numbers mean what strtoull reads in them.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    FUZZ_CHECK(std::strtoull(text.c_str() + 2, nullptr, 16) == parsed.code);
  else if (AllOf(text, isdigit) && text.size() != 8)
    FUZZ_CHECK(std::strtoull(text.c_str(), nullptr, 10) == parsed.code);
  else if (AllOf(text, isxdigit))
    FUZZ_CHECK(std::strtoull(text.c_str(), nullptr, 16) == parsed.code);
  else if (text[0] == '-')
    FUZZ_CHECK(static_cast<std::uint32_t>(std::strtoll(text.c_str(), nullptr, 10)) == parsed.code);
  else
    FUZZ_CHECK(zeberr::CodeOfName(text) == parsed.code);
  return 0;
}
