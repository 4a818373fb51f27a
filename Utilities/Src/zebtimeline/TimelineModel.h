// The timer log as a model: each step-timer report a tree of spans anchored
// at its heading's time, the id timers with their durations, and the other
// text that components wrote into the log, each with where it came from.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zeb::timeline {

// Every timer name and step text once; spans refer to them by number, so
// that a log of millions of rows holds each distinct text only once.
class StringTable {
public:
  static constexpr std::uint32_t kEmpty = 0;
  StringTable() { Intern({}); }
  std::uint32_t Intern(std::string_view text) {
    auto found = m_Index.find(text);
    if (found != m_Index.end())
      return found->second;
    const auto id = static_cast<std::uint32_t>(m_Texts.size());
    const std::string &stored = m_Texts.emplace_back(text);
    m_Index.emplace(stored, id);
    return id;
  }
  std::string_view operator[](std::uint32_t id) const { return m_Texts[id]; }
  std::size_t size() const { return m_Texts.size(); }

private:
  std::deque<std::string> m_Texts; // stable: the index points into it
  std::unordered_map<std::string_view, std::uint32_t> m_Index;
};

enum SpanFlags : std::uint16_t {
  kTimerSpan = 1, // a timer from its Start row to its End row (else a step)
  kUnclosed = 2,  // the log held no End row: closed at the report's last row
  kCutText = 4,   // the row was cut at the log's 255-character limit
};

// A timer (Start to End) or a step (the previous row of the report to the
// step's row: the lap that the row shows). Times are milliseconds from the
// report's first row.
struct Span {
  std::uint32_t name = 0; // the timer's name
  std::uint32_t step = 0; // the step text; empty for a timer
  std::int64_t start = 0;
  std::int64_t duration = 0;
  std::int32_t parent = -1; // index of the enclosing timer span, -1 at the root
  std::uint16_t depth = 0;  // 0 for the outermost timer
  std::uint16_t flags = 0;
  std::uint64_t line = 0; // the row's line in its file
  bool IsTimer() const { return flags & kTimerSpan; }
};

// One step-timer report. The heading is written when the report's outermost
// timer ends, so its time is the end of the report; the report began
// `duration` milliseconds before it.
struct Report {
  std::uint32_t file = 0;
  std::uint64_t line = 0; // the heading's line
  std::string date;       // as written: MM/DD/YY
  std::string time;       // as written: HH:MM:SS
  // Seconds since 1970-01-01 of the heading's date and time as written (the
  // writer's local time), or -1 when they could not be read.
  std::int64_t anchor = -1;
  std::int64_t duration = 0;   // from the first row to the last
  std::int64_t totalLine = -1; // milliseconds on the total line; -1 without one
  std::vector<Span> spans;     // parents before their children
};

// One id timer: its start and end lines, or the text that the id was not found.
struct IdTimer {
  std::int32_t id = 0;
  std::uint32_t startText = 0;
  std::uint32_t endText = 0;
  std::int64_t duration = 0; // milliseconds (the log shows hundredths of seconds)
  bool found = true;         // false for "not found": no start, no duration
  std::uint32_t file = 0;
  std::uint64_t line = 0; // the end line
  // The report written before it in the same file, or -1: id-timer lines
  // carry no clock time, so they are placed by the report before them.
  std::int32_t report = -1;
};

// Text that components wrote through PrintTimer, kept as it is.
struct OtherLine {
  std::uint32_t file = 0;
  std::uint64_t line = 0;
  std::string text;
};

struct Warning {
  std::uint32_t file = 0;
  std::uint64_t line = 0; // 0: about the file as a whole
  std::string message;
};

struct Timeline {
  StringTable strings;
  std::vector<std::string> files; // file names, as the warnings name them
  std::vector<Report> reports;    // in the order of the files, then of their lines
  std::vector<IdTimer> idTimers;
  // The first kMaxOthers other lines: no output draws them, and a log of
  // nothing else would otherwise cost far more memory than its own size.
  std::vector<OtherLine> others;
  std::uint64_t otherCount = 0; // all of them
  static constexpr std::size_t kMaxOthers = 10000;
  std::vector<Warning> warnings;  // the first kMaxWarnings of them
  std::uint64_t warningCount = 0; // all of them
  static constexpr std::size_t kMaxWarnings = 1000;

  std::string_view Text(std::uint32_t id) const { return strings[id]; }
  void Warn(std::uint32_t file, std::uint64_t line, std::string message) {
    if (warnings.size() < kMaxWarnings)
      warnings.push_back({file, line, std::move(message)});
    ++warningCount;
  }
};

// Reads one timer log into a Timeline as it streams past: Feed any pieces of
// the file in order, then Finish. Memory grows with the model, not with the
// file: only an unfinished line is kept between pieces.
class TimerLogReader {
public:
  TimerLogReader(Timeline &model, std::string fileName);
  ~TimerLogReader();
  TimerLogReader(const TimerLogReader &) = delete;
  TimerLogReader &operator=(const TimerLogReader &) = delete;

  void Feed(const char *data, std::size_t size);
  void Finish();

  // Longest line kept whole; the rest of a longer one is skipped with a warning.
  static constexpr std::size_t kMaxLine = 16u << 20;

private:
  struct State;
  State *m_State;
};

// Reads a file ("-" for standard input) into the model. False, with a
// warning, when it could not be opened or read.
bool ReadTimerLog(const std::string &path, Timeline &model);

} // namespace zeb::timeline
