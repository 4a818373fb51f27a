/*
 * Gets error messages in the running process's language and, for other languages, by running child
 * processes under a chosen locale and reading their output back. PrintMachineMessages writes the
 * line format of kMachineMessagesOption. MessagesInLanguage sends the distinct codes to child runs
 * with that option, and ParseLines checks and splits what each run printed. The results are then
 * spread back to the order of the caller's codes, duplicates included.
 */
#include "MachineMessages.h"

#include <ZEBError/ZEBError.h>

#include "platform/LocaleProcess.h"
#include "platform/Utf8.h"

#include <algorithm>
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

// Every line must end in a newline and start with a flag byte and a tab; '1' keeps the rest as the
// message (possibly empty), and any other flag means none. A malformed line or a count other than
// `count` yields an empty vector, which the caller treats as failure.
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

// Each distinct code is asked for once, and at most kBatch codes go to one
// run: a command line of a hundred thousand short codes ("0") fits the
// system's limit, the same codes as "0x00000000" for the run would not.
constexpr std::size_t kBatch = 8192;

LanguageMessages MessagesInLanguage(const MessageLanguage &language,
                                    const std::vector<std::uint32_t> &codes) {
  if (!zeb::platform::kCanChooseProcessLanguage)
    return {{}, "--lang is not available on Windows: the system locale chooses the language"};
  std::vector<std::uint32_t> distinct = codes;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<std::optional<std::string>> found;
  found.reserve(distinct.size());
  LanguageMessages result;
  // Batches run in ascending order and append to `found`, so found[k] belongs to distinct[k].
  for (std::size_t first = 0; first < distinct.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, distinct.size() - first);
    std::vector<std::string> args = {kMachineMessagesOption};
    for (std::size_t i = first; i < first + count; ++i) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", distinct[i]);
      args.emplace_back(hex);
    }
    zeb::platform::LocaleProcessResult run =
        zeb::platform::RunWithLocale("", args, {std::string("LC_ALL=") + language.locale});
    if (!run.started) {
      result.error =
          std::string("cannot look up the messages in ") + language.tag + ": " + run.error;
      return result;
    }
    std::vector<std::optional<std::string>> messages = ParseLines(run.out, count);
    // A failing batch ends the whole lookup; result.messages stays empty and only the error is
    // set.
    if (run.status != 0 || messages.size() != count) {
      result.error = std::string("looking up the messages in ") + language.tag + " failed";
      return result;
    }
    for (std::optional<std::string> &message : messages)
      found.push_back(std::move(message));
  }
  result.messages.reserve(codes.size());
  for (std::uint32_t code : codes) {
    // Every code is in distinct, so lower_bound lands on its exact position.
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), code) - distinct.begin();
    result.messages.push_back(found[static_cast<std::size_t>(at)]);
  }
  return result;
}

} // namespace zeberr
