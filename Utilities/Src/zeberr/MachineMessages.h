// The messages that the library gives on a machine of a chosen language.
//
// The library takes the machine's language from the process's locale
// environment, once, as Windows takes it from the system locale; so zeberr
// runs itself once per language, with that language's locale environment.
#pragma once

#include "MessageLanguages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeberr {

// The option that makes zeberr print, for each code, "1<TAB>message" or "0<TAB>"
// when there is no message in the machine's language (UTF-8, one line each).
inline constexpr const char *kMachineMessagesOption = "--machine-messages";

// The message of `code` in this process's language, if there is one.
std::optional<std::string> MachineMessage(std::uint32_t code);

// Prints the lines of kMachineMessagesOption for `codes`.
void PrintMachineMessages(const std::vector<std::uint32_t> &codes);

struct LanguageMessages {
  std::vector<std::optional<std::string>> messages; // one per code
  std::string error;                                // empty on success
};

// Runs zeberr itself under `language`'s locale and collects its messages.
LanguageMessages MessagesInLanguage(const MessageLanguage &language,
                                    const std::vector<std::uint32_t> &codes);

} // namespace zeberr
