// zeberr: looks up the product's error codes.
#include "CodeArgument.h"

#include <ZEBError/ZEBError.h>

#include "platform/Utf8.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *kUsage =
    "usage: zeberr [--json] CODE...\n"
    "       zeberr [--json] --list\n"
    "\n"
    "Prints each error code as 8 hexadecimal digits and its symbolic name, or\n"
    "its hexadecimal text when the code is not in the catalogue.\n"
    "\n"
    "CODE is one of:\n"
    "  0xC201001B        hexadecimal with 0x\n"
    "  C201001B          hexadecimal without 0x (a letter among the digits, or\n"
    "                    exactly 8 digits such as 80004005)\n"
    "  3254845467        decimal\n"
    "  -1040121829       a negative 32-bit value\n"
    "  E_FILE_NOT_FOUND  a symbolic name (any case)\n"
    "\n"
    "Options:\n"
    "  --list   print the whole catalogue\n"
    "  --json   print machine-readable JSON\n"
    "  --help   print this help\n"
    "\n"
    "Exit status: 0 when every code was found, 1 when any was not, 2 on a usage error.\n";

struct Result {
  std::uint32_t code;
  bool found;
  std::string name; // the symbolic name, or the hexadecimal text
};

Result Lookup(std::uint32_t code) {
  std::string name = zeb::platform::Utf16ToUtf8(ZEBGetErrorCode(code));
  bool found = zeberr::CodeOfName(name).has_value();
  return Result{code, found, std::move(name)};
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void PrintText(const std::vector<Result> &results) {
  for (const Result &r : results)
    std::printf("%08X  %s\n", r.code, r.name.c_str());
}

void PrintJson(const std::vector<Result> &results) {
  std::printf("[");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Result &r = results[i];
    std::printf("%s\n  {\"code\": \"%08X\", \"value\": %u, \"found\": %s, \"name\": %s}",
                i ? "," : "", r.code, r.code, r.found ? "true" : "false",
                JsonString(r.name).c_str());
  }
  std::printf("\n]\n");
}

int UsageError(const std::string &message) {
  std::fprintf(stderr, "zeberr: %s (try 'zeberr --help')\n", message.c_str());
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  bool json = false;
  bool list = false;
  std::vector<std::string_view> codes;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsDone && arg == "--json") {
      json = true;
    } else if (!optionsDone && arg == "--list") {
      list = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-' &&
               !(arg[1] >= '0' && arg[1] <= '9')) {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      codes.push_back(arg);
    }
  }
  if (list && !codes.empty())
    return UsageError("--list takes no codes");
  if (!list && codes.empty())
    return UsageError("no code given");

  std::vector<Result> results;
  if (list) {
    for (std::uint32_t code : zeberr::CatalogueCodes())
      results.push_back(Lookup(code));
  } else {
    for (std::string_view text : codes) {
      zeberr::ParsedCode parsed = zeberr::ParseCodeArgument(text);
      if (!parsed.error.empty())
        return UsageError(parsed.error);
      results.push_back(Lookup(parsed.code));
    }
  }
  json ? PrintJson(results) : PrintText(results);
  for (const Result &r : results)
    if (!r.found)
      return 1;
  return 0;
}
