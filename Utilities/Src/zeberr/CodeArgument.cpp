/*
 * Turns one CODE argument into a 32-bit value and matches catalogued names from the kCatalogue
 * table that ZEBErrorNames.inc fills. ParseCodeArgument tries 0x-prefixed hex, negative decimal,
 * decimal, bare hex and finally a name, and the first form that fits wins, so a name spelled only
 * with hex digits reads as a number. Every failure is a ParsedCode with code 0 and a message that
 * quotes the argument through Quoted.
 */
#include "CodeArgument.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace zeberr {

namespace {

struct NamedCode {
  std::uint32_t code;
  const char *name;
};

const NamedCode kCatalogue[] = {
#define ZEB_ERROR(code, name) {code, #name},
#include "catalogue/ZEBErrorNames.inc"
#undef ZEB_ERROR
};

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stops with nullopt once the running value passes 0xFFFFFFFF, so it never wraps; at most eight
// hex digits cannot reach that, which lets the hex callers dereference the result unchecked.
std::optional<std::uint64_t> Accumulate(std::string_view digits, unsigned base) {
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned d = IsDigit(c) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
    value = value * base + d;
    if (value > 0xFFFFFFFFull)
      return std::nullopt;
  }
  return value;
}

ParsedCode Fail(std::string message) { return ParsedCode{0, std::move(message)}; }

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // Control bytes and DEL become \xNN so error messages cannot send them to the terminal; bytes
    // from 0x80 up pass through.
    if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out + "'";
}

} // namespace

std::vector<std::uint32_t> CatalogueCodes() {
  std::vector<std::uint32_t> codes;
  for (const NamedCode &entry : kCatalogue)
    codes.push_back(entry.code);
  return codes;
}

std::optional<std::uint32_t> CodeOfName(std::string_view name) {
  for (const NamedCode &entry : kCatalogue) {
    std::string_view candidate = entry.name;
    // Case-blind linear scan; the first matching entry wins.
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return entry.code;
  }
  return std::nullopt;
}

ParsedCode ParseCodeArgument(std::string_view text) {
  if (text.empty())
    return Fail("an empty argument is not a code");
  // Needs at least one character after 0x; a bare 0x falls through to the check below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view digits = text.substr(2);
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit))
      return Fail(Quoted(text) + " is not a hexadecimal number");
    if (digits.size() > 8)
      return Fail(Quoted(text) + " has more than 8 hexadecimal digits");
    return ParsedCode{static_cast<std::uint32_t>(*Accumulate(digits, 16)), {}};
  }
  if (text == "0x" || text == "0X")
    return Fail("'0x' needs hexadecimal digits after it");
  if (text[0] == '-') {
    std::string_view digits = text.substr(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
      return Fail(Quoted(text) + " is not a negative decimal number");
    auto value = Accumulate(digits, 10); // leading zeros are no overflow
    // 0x80000000 is allowed so that -2147483648 fits; -1040121829 negates in 64 bits and wraps to
    // 3254845467.
    if (!value || *value > 0x80000000ull)
      return Fail(Quoted(text) + " is below the 32-bit range (-2147483648)");
    return ParsedCode{static_cast<std::uint32_t>(-static_cast<std::int64_t>(*value)), {}};
  }
  bool allDigits = std::all_of(text.begin(), text.end(), IsDigit);
  bool allHex = std::all_of(text.begin(), text.end(), IsHexDigit);
  // Exactly eight decimal digits go to the hex branch, so 80004005 is hexadecimal while the ten
  // digits of 3254845467 are decimal.
  if (allDigits && text.size() != 8) {
    auto value = Accumulate(text, 10);
    if (!value)
      return Fail(Quoted(text) + " is above the 32-bit range (4294967295)");
    return ParsedCode{static_cast<std::uint32_t>(*value), {}};
  }
  if (allHex) {
    if (text.size() > 8)
      return Fail(Quoted(text) + " has more than 8 hexadecimal digits");
    return ParsedCode{static_cast<std::uint32_t>(*Accumulate(text, 16)), {}};
  }
  if (auto code = CodeOfName(text))
    return ParsedCode{*code, {}};
  // Only chooses which failure message is given.
  bool nameLike = std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
  if (nameLike)
    return Fail(Quoted(text) + " is not the name of a catalogued error");
  return Fail(Quoted(text) + " is neither a number nor an error name");
}

} // namespace zeberr
