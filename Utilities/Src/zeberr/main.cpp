// zeberr: looks up the product's error codes.
#include "CodeArgument.h"
#include "MachineMessages.h"
#include "MessageLanguages.h"

#include <ZEBError/ZEBError.h>

#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The languages line is filled from the catalogue's own language table.
constexpr const char *kUsage =
    "usage: zeberr [--json] [--lang LANG] CODE...\n"
    "       zeberr [--json] [--lang LANG] --list\n"
    "\n"
    "Prints each error code as 8 hexadecimal digits and its symbolic name, or\n"
    "its hexadecimal text when the code is not in the catalogue, followed by its\n"
    "message in the machine's language (the locale environment: LC_ALL, then\n"
    "LC_MESSAGES, then LANG) when it has one there. Messages are UTF-8.\n"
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
    "  --lang LANG  the messages of another language instead: de-DE (or de_DE),\n"
    "               its identifier 0x0407, or all for the twelve side by side.\n"
    "               Languages:%s\n"
    "  --list       print the whole catalogue\n"
    "  --json       print machine-readable JSON\n"
    "  --help       print this help\n"
    "\n"
    "Exit status: 0 when every code was found, 1 when any was not, 2 on a usage error,\n"
    "3 when the output could not be written.\n";

// One printed entry; messages has one element without --lang and, with it, one per chosen language
// in the order of that list.
struct Result {
  std::uint32_t code;
  bool found;
  std::string name; // the symbolic name, or the hexadecimal text
  // The machine's message, or with --lang one entry per chosen language.
  std::vector<std::optional<std::string>> messages;
};

// found is true only when the text the library gives back is itself a catalogued name, so a code
// that comes back as its hexadecimal text counts as not found.
Result Lookup(std::uint32_t code) {
  std::string name = zeb::platform::Utf16ToUtf8(ZEBGetErrorCode(code));
  bool found = zeberr::CodeOfName(name).has_value();
  return Result{code, found, std::move(name), {}};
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

std::string JsonMessage(const std::optional<std::string> &message) {
  return message ? JsonString(*message) : "null";
}

// r.messages[i] belongs to (*languages)[i] because Run appends one message per language in the
// order of the list.
void PrintText(const std::vector<Result> &results,
               const std::vector<zeberr::MessageLanguage> *languages) {
  for (const Result &r : results) {
    if (!languages) {
      const std::optional<std::string> &message = r.messages[0];
      std::printf("%08X  %s%s%s\n", r.code, r.name.c_str(), message ? "  " : "",
                  message ? message->c_str() : "");
      continue;
    }
    std::printf("%08X  %s\n", r.code, r.name.c_str());
    for (std::size_t i = 0; i < languages->size(); ++i) {
      const std::optional<std::string> &message = r.messages[i];
      std::printf("  %s  %s\n", (*languages)[i].tag, message ? message->c_str() : "(no message)");
    }
  }
}

void PrintJson(const std::vector<Result> &results,
               const std::vector<zeberr::MessageLanguage> *languages) {
  std::printf("[");
  // The comma goes before every entry but the first; the code appears both as 8 hex digits and as
  // an unsigned decimal value.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Result &r = results[i];
    std::printf("%s\n  {\"code\": \"%08X\", \"value\": %u, \"found\": %s, \"name\": %s",
                i ? "," : "", r.code, r.code, r.found ? "true" : "false",
                JsonString(r.name).c_str());
    if (!languages) {
      std::printf(", \"message\": %s}", JsonMessage(r.messages[0]).c_str());
      continue;
    }
    std::printf(", \"messages\": {");
    for (std::size_t j = 0; j < languages->size(); ++j)
      std::printf("%s\"%s\": %s", j ? ", " : "", (*languages)[j].tag,
                  JsonMessage(r.messages[j]).c_str());
    std::printf("}}");
  }
  std::printf("\n]\n");
}

constexpr int kWriteError = 3;

// Standard output is buffered, so a failed write (a closed descriptor, a full
// disk, a reader that has gone while SIGPIPE is ignored) may only show when
// the stream is flushed at exit. Flush and close it here and say so, rather
// than exit with a status that claims the lookup was printed. A close that
// fails only because there was no descriptor, with nothing left to write, lost
// nothing: the run printed nothing to standard output.
int CloseStdout(int status) {
  int error = 0; // unknown when only the stream's error flag tells
  bool lost = false;
  // ferror also catches a write that failed earlier while the final flush succeeded; errno is not
  // read then, so the message names no cause.
  if (std::fflush(stdout) != 0) {
    lost = true;
    error = errno;
  } else if (std::ferror(stdout)) {
    lost = true;
  }
  if (std::fclose(stdout) != 0 && !lost && errno != EBADF) {
    lost = true;
    error = errno;
  }
  if (!lost)
    return status;
  if (error)
    std::fprintf(stderr, "zeberr: write error: %s\n", std::strerror(error));
  else
    std::fprintf(stderr, "zeberr: write error\n");
  return kWriteError;
}

int UsageError(const std::string &message) {
  std::fprintf(stderr, "zeberr: %s (try 'zeberr --help')\n", message.c_str());
  return 2;
}

// Parses every argument and every code before writing anything to standard output, so a usage
// error leaves it empty; a code that fails to parse stops the run with status 2.
int Run(int argc, char **argv) {
  bool json = false;
  bool list = false;
  bool machineMessages = false;
  std::optional<std::vector<zeberr::MessageLanguage>> languages;
  std::vector<std::string_view> codes;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // After --, every argument is a code, even one that looks like an option.
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg == "--help") {
      std::string tags;
      for (const zeberr::MessageLanguage &language : zeberr::MessageLanguages())
        tags.append(" ").append(language.tag);
      // kUsage has one %s, filled with the tags, each preceded by a space.
      std::printf(kUsage, tags.c_str());
      return 0;
    } else if (!optionsDone && arg == "--json") {
      json = true;
    } else if (!optionsDone && arg == "--list") {
      list = true;
    } else if (!optionsDone && arg == "--lang") {
      if (i + 1 == argc)
        return UsageError("--lang needs a language");
      zeberr::ParsedLanguages parsed = zeberr::ParseLanguageArgument(argv[++i]);
      if (!parsed.error.empty())
        return UsageError(parsed.error);
      // A repeated --lang replaces the earlier choice rather than adding to it.
      languages = parsed.languages;
    } else if (!optionsDone && arg == zeberr::kMachineMessagesOption) {
      machineMessages = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-' &&
               !(arg[1] >= '0' && arg[1] <= '9')) {
      // Reached for a dash followed by a non-digit; -1040121829 and a lone - fall through to be
      // codes, the latter then failing in ParseCodeArgument.
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      codes.push_back(arg);
    }
  }
  // Giving --list with codes, or giving neither, is a usage error; --list takes the whole
  // catalogue in CatalogueCodes order.
  if (list && !codes.empty())
    return UsageError("--list takes no codes");
  if (!list && codes.empty())
    return UsageError("no code given");

  std::vector<std::uint32_t> values;
  if (list) {
    values = zeberr::CatalogueCodes();
  } else {
    for (std::string_view text : codes) {
      zeberr::ParsedCode parsed = zeberr::ParseCodeArgument(text);
      if (!parsed.error.empty())
        return UsageError(parsed.error);
      values.push_back(parsed.code);
    }
  }
  // The child mode of MessagesInLanguage: prints the raw lines and returns 0 whatever was found,
  // ignoring --json and --lang.
  if (machineMessages) {
    zeberr::PrintMachineMessages(values);
    return 0;
  }

  std::vector<Result> results;
  for (std::uint32_t code : values)
    results.push_back(Lookup(code));
  if (languages) {
    for (const zeberr::MessageLanguage &language : *languages) {
      // Each language costs at least one child run; the first one that fails stops the run with
      // status 2 before anything is printed.
      zeberr::LanguageMessages found = zeberr::MessagesInLanguage(language, values);
      if (!found.error.empty()) {
        std::fprintf(stderr, "zeberr: %s\n", found.error.c_str());
        return 2;
      }
      // found.messages follows the order of values, as results does, so index i pairs them.
      for (std::size_t i = 0; i < results.size(); ++i)
        results[i].messages.push_back(std::move(found.messages[i]));
    }
  } else {
    for (Result &r : results)
      r.messages.push_back(zeberr::MachineMessage(r.code));
  }
  const std::vector<zeberr::MessageLanguage> *chosen = languages ? &*languages : nullptr;
  json ? PrintJson(results, chosen) : PrintText(results, chosen);
  // The not-found status is decided only after everything is printed, so every code is shown
  // either way.
  for (const Result &r : results)
    if (!r.found)
      return 1;
  return 0;
}

} // namespace

// CloseStdout also runs after usage errors and --help, so a failed write of the help text still
// ends with status 3.
int main(int argc, char **argv) { return CloseStdout(Run(argc, argv)); }
