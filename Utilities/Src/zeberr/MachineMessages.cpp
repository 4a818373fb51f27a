#include "MachineMessages.h"

#include <ZEBError/ZEBError.h>

#include "platform/LocaleProcess.h"
#include "platform/Utf8.h"

#include <cstdio>

namespace zeberr {

std::optional<std::string> MachineMessage(std::uint32_t code) {
  std::string message = zeb::platform::Utf16ToUtf8(ZEBGetErrorString(code));
  if (message == zeb::platform::Utf16ToUtf8(ZEBGetErrorCode(code)))
    return std::nullopt; // the library fell back to the name or the hexadecimal text
  return message;
}

void PrintMachineMessages(const std::vector<std::uint32_t> &codes) {
  for (std::uint32_t code : codes) {
    std::optional<std::string> message = MachineMessage(code);
    std::printf("%d\t%s\n", message ? 1 : 0, message ? message->c_str() : "");
  }
}

namespace {

std::vector<std::optional<std::string>> ParseLines(const std::string &out, std::size_t count) {
  std::vector<std::optional<std::string>> messages;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos || end - start < 2 || out[start + 1] != '\t')
      return {};
    if (out[start] == '1')
      messages.emplace_back(out.substr(start + 2, end - start - 2));
    else
      messages.emplace_back(std::nullopt);
    start = end + 1;
  }
  if (messages.size() != count)
    return {};
  return messages;
}

} // namespace

LanguageMessages MessagesInLanguage(const MessageLanguage &language,
                                    const std::vector<std::uint32_t> &codes) {
  if (!zeb::platform::kCanChooseProcessLanguage)
    return {{}, "--lang is not available on Windows: the system locale chooses the language"};
  std::vector<std::string> args = {kMachineMessagesOption};
  for (std::uint32_t code : codes) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    args.emplace_back(hex);
  }
  zeb::platform::LocaleProcessResult run =
      zeb::platform::RunWithLocale("", args, {std::string("LC_ALL=") + language.locale});
  LanguageMessages result;
  if (!run.started) {
    result.error = std::string("cannot look up the messages in ") + language.tag + ": " + run.error;
    return result;
  }
  result.messages = ParseLines(run.out, codes.size());
  if (run.status != 0 || result.messages.size() != codes.size())
    result.error = std::string("looking up the messages in ") + language.tag + " failed";
  return result;
}

} // namespace zeberr
