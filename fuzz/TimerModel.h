// A model of the step timers and id timers for the timer fuzz target: it
// follows the same operations and gives the exact text that the timer log
// must hold afterwards.
#pragma once

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace timer_model {

// PrintTimer keeps at most 255 characters of a formatted text.
inline std::string Cut(std::string text) {
  if (text.size() > 255)
    text.resize(255);
  return text;
}

// Formatted as the library formats, with the Windows runtime's rules (0.125
// with %.2f is 0.13 there, 0.12 in glibc); the engine itself is held to
// msvcrt's texts by the formatting tests.
inline std::string Format(const char *format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  zeb::platform::_vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  line[sizeof line - 1] = '\0';
  return Cut(line);
}

struct Entry {
  int timer;
  std::optional<std::string> text; // nullopt: a step with null text
  int level;
  std::uint32_t tick;
};

struct Context {
  std::vector<std::string> names;
  std::vector<std::uint32_t> starts; // per timer: the tick of its "Start"
  std::vector<int> open;             // timer indices, innermost last
  std::vector<Entry> entries;
  bool discarded = false;
  int objects = 0; // timer objects that stand for this context
};

using ContextRef = std::shared_ptr<Context>;

class Model {
public:
  std::uint32_t now = 0;
  std::string log; // what the timer log must hold

  ContextRef Open(int key, const std::string &name) {
    ContextRef &context = m_Registry[key];
    if (!context)
      context = std::make_shared<Context>();
    context->names.push_back(name);
    context->starts.push_back(now);
    context->open.push_back(static_cast<int>(context->names.size() - 1));
    Record(*context, std::string("Start"));
    ++context->objects;
    return context;
  }

  void AddEntry(const ContextRef &context, std::optional<std::string> text) {
    if (!context->discarded && !context->open.empty())
      Record(*context, std::move(text));
  }

  void Destroy(int key, const ContextRef &context) {
    --context->objects;
    if (context->discarded)
      return;
    Record(*context, std::string("End"));
    context->open.pop_back();
    if (!context->open.empty())
      return;
    Report(*context);
    context->discarded = true;
    auto found = m_Registry.find(key);
    if (found != m_Registry.end() && found->second == context)
      m_Registry.erase(found);
  }

  // Whether an object of `context` may stand for another context without
  // leaving timers open that no object could close any more.
  static bool CanLetGo(const ContextRef &context) {
    return context->discarded || context->objects - 1 >= static_cast<int>(context->open.size());
  }

  void IdStart(std::int32_t id, const std::string &text) { m_Ids[id] = {text, now}; }

  void IdEnd(std::int32_t id, const std::string &text) {
    auto found = m_Ids.find(id);
    if (found == m_Ids.end()) {
      log += Format("$$$$ Start Timer with Id %d is not found (%s)", id, text.c_str());
      return;
    }
    auto elapsed = static_cast<std::int32_t>(now - found->second.second);
    log += Format("$$$$ StartTimer: Id:%d %s\n", id, found->second.first.c_str());
    log += Format("$$$$ EndTimer  : Id:%d %8.2f (secs) %s\n", id, elapsed * 0.001, text.c_str());
    m_Ids.erase(found);
  }

  std::vector<std::int32_t> RunningIds() const {
    std::vector<std::int32_t> ids;
    for (const auto &[id, start] : m_Ids)
      ids.push_back(id);
    return ids;
  }

  bool Idle() const { return m_Registry.empty() && m_Ids.empty(); }

private:
  void Record(Context &context, std::optional<std::string> text) {
    context.entries.push_back(
        {context.open.back(), std::move(text), static_cast<int>(context.open.size()), now});
  }

  // The table: an "End" row's total is the time since its timer's "Start".
  void Report(const Context &context) {
    log += "------------ 06/14/10 14:05:09 -----------------\n";
    log += "ZEBTIMER Total\tLap  \tStep\n";
    for (std::size_t i = 0; i < context.entries.size(); ++i) {
      const Entry &entry = context.entries[i];
      auto lap = static_cast<int>(entry.tick - context.entries[i ? i - 1 : 0].tick);
      auto total = static_cast<int>(entry.tick - context.starts[entry.timer]);
      log += "ZEBTIMER ";
      if (entry.text == "End")
        log += lap ? Format("%5d   %5d", total, lap) : Format("%5d   %5s", total, " ");
      else
        log += lap ? Format("%5s   %5d", " ", lap) : Format("%5s   %5s", " ", " ");
      for (int level = 0; level < entry.level; ++level)
        log += "    ";
      log += Cut(context.names[entry.timer] + " - " + entry.text.value_or("") + "\n");
    }
    std::uint32_t elapsed = context.entries.back().tick - context.entries.front().tick;
    log += Format("#%s %10.3f secs\n", "ZEBTIMER", elapsed * 0.001);
  }

  std::map<int, ContextRef> m_Registry;
  std::map<std::int32_t, std::pair<std::string, std::uint32_t>> m_Ids;
};

} // namespace timer_model
