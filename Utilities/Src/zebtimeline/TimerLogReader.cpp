// The streaming reader of the timer log.
//
// The log is the concatenation of every text that went through PrintTimer.
// Each such text is at most 255 characters: a longer one is cut and loses its
// line end, so the next text continues its line. The id timers' "not found"
// text has no line end of its own either. A physical line may therefore hold
// several texts; each is taken off the front of the line in turn.
#include "TimelineModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zeb::timeline {

namespace {

// The longest text that one PrintTimer call leaves in the log.
constexpr std::size_t kTextLimit = 255;
// Other text is kept up to this length.
constexpr std::size_t kMaxOtherText = 4096;

constexpr std::string_view kHeadingStart = "------------ ";
constexpr std::string_view kHeadingEnd = " -----------------";
constexpr std::string_view kColumns = "ZEBTIMER Total\tLap  \tStep";
constexpr std::string_view kRowStart = "ZEBTIMER ";
constexpr std::string_view kTotalStart = "#ZEBTIMER ";
constexpr std::string_view kIdStart = "$$$$ StartTimer: Id:";
constexpr std::string_view kIdEnd = "$$$$ EndTimer  : Id:";
constexpr std::string_view kIdNotFound = "$$$$ Start Timer with Id ";
constexpr std::string_view kNotFoundMiddle = " is not found (";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::memcmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

// Could a text of the timers begin here?
bool StartsTimerText(std::string_view text) {
  return StartsWith(text, kRowStart) || StartsWith(text, kTotalStart) ||
         StartsWith(text, kHeadingStart) || StartsWith(text, "$$$$ ");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The writer prints its ids, laps, totals and id-timer milliseconds as signed
// 32-bit numbers: a larger one is not the writer's.
bool Fits32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// How far from its first row a report's row may lie (about 31 years), so that
// every time of the model stays far inside 64 bits, in microseconds too.
constexpr std::int64_t kMaxReportTime = 1000000000000;

// A signed decimal at `pos`; false when there is none or it overflows.
bool ReadNumber(std::string_view text, std::size_t &pos, std::int64_t &value) {
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  const std::size_t first = pos;
  std::int64_t number = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (number > (INT64_MAX - 9) / 10)
      return false;
    number = number * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == first)
    return false;
  value = negative ? -number : number;
  return true;
}

// Fixed-point seconds with `decimals` digits after the point, as milliseconds.
bool ReadSeconds(std::string_view text, std::size_t &pos, int decimals, std::int64_t &ms) {
  std::int64_t whole = 0;
  const bool negative = pos < text.size() && text[pos] == '-';
  if (!ReadNumber(text, pos, whole) || pos >= text.size() || text[pos] != '.')
    return false;
  ++pos;
  std::int64_t fraction = 0;
  for (int i = 0; i < decimals; ++i, ++pos) {
    if (pos >= text.size() || !IsDigit(text[pos]))
      return false;
    fraction = fraction * 10 + (text[pos] - '0');
  }
  for (int i = decimals; i < 3; ++i)
    fraction *= 10;
  if (whole < 0)
    whole = -whole;
  if (whole > INT64_MAX / 1000 - 1000)
    return false;
  ms = whole * 1000 + fraction;
  if (negative)
    ms = -ms;
  return true;
}

// A number column of a row: five spaces when blank, else a right-aligned
// number of at least five characters.
bool ReadColumn(std::string_view text, std::size_t &pos, std::int64_t &value, bool &blank) {
  if (text.size() >= pos + 5 && text.substr(pos, 5) == "     ") {
    pos += 5;
    blank = true;
    value = 0;
    return true;
  }
  blank = false;
  const std::size_t first = pos;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  if (!ReadNumber(text, pos, value))
    return false;
  return pos - first >= 5;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

int TwoDigits(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size() || !IsDigit(text[pos]) || !IsDigit(text[pos + 1]))
    return -1;
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// "MM/DD/YY" and "HH:MM:SS" as seconds since 1970, or -1.
std::int64_t AnchorOf(std::string_view date, std::string_view time) {
  if (date.size() != 8 || time.size() != 8 || date[2] != '/' || date[5] != '/' || time[2] != ':' ||
      time[5] != ':')
    return -1;
  const int month = TwoDigits(date, 0), day = TwoDigits(date, 3), year = TwoDigits(date, 6);
  const int hour = TwoDigits(time, 0), minute = TwoDigits(time, 3), second = TwoDigits(time, 6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return -1;
  // Two-digit years: 70-99 are 1970-1999, 00-69 are 2000-2069.
  const int fullYear = year >= 70 ? 1900 + year : 2000 + year;
  return DaysFromCivil(fullYear, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

bool IsBinary(std::string_view text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\t') || c == 0x7F)
      return true;
  return false;
}

} // namespace

struct TimerLogReader::State {
  Timeline &model;
  std::uint32_t file;
  std::uint64_t line = 0; // the current physical line
  std::string carry;      // an unfinished line between pieces
  bool skippingLongLine = false;

  // The open report, if any.
  bool inReport = false;
  Report report;
  std::vector<std::int32_t> open; // open timer spans, outermost first
  std::int64_t offset = 0;        // time of the last row
  std::uint64_t rows = 0;
  // The previous row was an End row that closed this span at this level: a
  // step named "End" looks the same, which the next row tells apart.
  std::int32_t closed = -1;
  std::int64_t closedLap = 0;
  std::int64_t closedFrom = 0; // the time before that End row
  std::uint64_t closedLine = 0;

  // Rows without a heading are skipped until the next heading; one warning
  // for each such run.
  std::uint64_t orphanRows = 0, orphanLine = 0;
  // A run of binary lines: one warning for the run.
  std::uint64_t binaryFirst = 0, binaryLast = 0;

  // An id timer's start line, waiting for its end line.
  bool idPending = false;
  std::int32_t idPendingId = 0;
  std::uint32_t idPendingText = 0;
  std::uint64_t idPendingLine = 0;
  std::int32_t lastReport = -1; // the last report of this file in the model

  State(Timeline &m, std::uint32_t f) : model(m), file(f) {}

  void Warn(std::uint64_t at, std::string message) { model.Warn(file, at, std::move(message)); }

  std::string Name(std::uint32_t id) const { return std::string(model.Text(id)); }

  // --- lines -------------------------------------------------------------

  void Line(std::string_view text) {
    ++line;
    // A log saved again by an editor may begin with a UTF-8 byte order mark.
    if (line == 1 && StartsWith(text, "\xEF\xBB\xBF"))
      text.remove_prefix(3);
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    while (!text.empty())
      text.remove_prefix(Text(text));
  }

  // Takes one text off the front of a line; returns its length.
  std::size_t Text(std::string_view text) {
    if (StartsWith(text, kRowStart)) {
      if (StartsWith(text, kColumns))
        return Columns();
      return Row(text);
    }
    if (StartsWith(text, kTotalStart))
      return TotalLine(text);
    if (StartsWith(text, kHeadingStart)) {
      if (std::size_t used = Heading(text))
        return used;
    }
    if (StartsWith(text, "$$$$ ")) {
      if (std::size_t used = IdLine(text)) {
        EndBinaryRun();
        return used;
      }
    }
    Other(text);
    return text.size();
  }

  void Other(std::string_view text) {
    if (IsBinary(text)) {
      if (binaryFirst == 0)
        binaryFirst = line;
      binaryLast = line;
      return;
    }
    EndBinaryRun();
    EndIdPending();
    if (model.otherCount++ < Timeline::kMaxOthers)
      model.others.push_back(OtherLine{file, line, std::string(text.substr(0, kMaxOtherText))});
  }

  void EndBinaryRun() {
    if (binaryFirst == 0)
      return;
    if (binaryFirst == binaryLast)
      Warn(binaryFirst, "binary data skipped");
    else
      Warn(binaryFirst, "binary data skipped (to line " + std::to_string(binaryLast) + ")");
    binaryFirst = binaryLast = 0;
  }

  // --- reports -----------------------------------------------------------

  std::size_t Heading(std::string_view text) {
    // "------------ DATE TIME -----------------"
    std::size_t pos = kHeadingStart.size();
    const std::size_t dateEnd = text.find(' ', pos);
    if (dateEnd == std::string_view::npos)
      return 0;
    const std::size_t timeEnd = text.find(' ', dateEnd + 1);
    if (timeEnd == std::string_view::npos || !StartsWith(text.substr(timeEnd), kHeadingEnd))
      return 0;
    const std::string_view date = text.substr(pos, dateEnd - pos);
    const std::string_view time = text.substr(dateEnd + 1, timeEnd - dateEnd - 1);
    if (date.size() > 32 || time.size() > 32)
      return 0;
    EndBinaryRun();
    EndIdPending();
    EndOrphans();
    if (inReport) {
      Warn(report.line, "report ends without its total line");
      EndReport();
    }
    inReport = true;
    report = Report{};
    report.file = file;
    report.line = line;
    report.date = date;
    report.time = time;
    report.anchor = AnchorOf(date, time);
    if (report.anchor < 0)
      Warn(line, "report heading's date and time not understood: " + std::string(date) + " " +
                     std::string(time));
    open.clear();
    offset = 0;
    rows = 0;
    closed = -1;
    return timeEnd + kHeadingEnd.size();
  }

  std::size_t Columns() {
    EndBinaryRun();
    EndIdPending();
    if (!inReport || rows != 0)
      Warn(line, "column line outside a report heading skipped");
    return kColumns.size();
  }

  std::size_t Row(std::string_view text) {
    std::size_t pos = kRowStart.size();
    std::int64_t total = 0, lap = 0;
    bool totalBlank = false, lapBlank = false;
    bool columns = ReadColumn(text, pos, total, totalBlank) && text.substr(pos, 3) == "   ";
    if (columns) {
      pos += 3;
      columns = ReadColumn(text, pos, lap, lapBlank);
    }
    if (!columns) {
      Other(text);
      return text.size();
    }
    EndBinaryRun();
    EndIdPending();
    const std::size_t indentStart = pos;
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    // Four spaces a level; spaces beyond whole levels begin the name.
    const std::size_t level = (pos - indentStart) / 4;
    pos = indentStart + level * 4;
    std::string_view step = text.substr(pos);
    bool cut = false;
    if (step.size() >= kTextLimit) {
      step = step.substr(0, kTextLimit);
      cut = true;
    }
    const std::size_t used = pos + step.size();
    if (!Fits32(total) || !Fits32(lap)) {
      Warn(line, "report row with a time outside 32 bits skipped");
      return used;
    }
    if (!inReport) {
      if (orphanRows++ == 0)
        orphanLine = line;
      return used;
    }
    if (offset + lap > kMaxReportTime || offset + lap < -kMaxReportTime) {
      Warn(line, "report row more than " + std::to_string(kMaxReportTime) +
                     " ms from its report's first row skipped");
      return used;
    }
    if (level == 0 || level > 0xFFFF) {
      Warn(line, "report row without a level skipped");
      offset += lap;
      return used;
    }
    ReportRow(level, lap, !totalBlank, step, cut);
    return used;
  }

  // An End row is the only row with a total: its column tells it even when
  // the row's text was cut.
  void ReportRow(std::size_t level, std::int64_t lap, bool isEnd, std::string_view step, bool cut) {
    const std::int64_t before = offset;
    offset += lap;
    ++rows;
    const bool isStart = !isEnd && (EndsWith(step, " - Start") || cut);

    // Was the previous End row a real close? Only if this row is outside
    // that timer: at a lower level, or a sibling's Start at the same level.
    if (closed >= 0) {
      const std::size_t closedLevel = open.size() + 1;
      const std::string_view closedName = model.Text(report.spans[closed].name);
      const bool sibling = isStart && !(cut && StartsWith(step, closedName) &&
                                        StartsWith(step.substr(closedName.size()), " - "));
      if (level > closedLevel + 1 || (level == closedLevel + 1 && !isStart)) {
        Warn(line, "report row at a level with no open timer skipped");
        return;
      }
      if (level > closedLevel || (level == closedLevel && !sibling)) {
        // A step named "End": the timer goes on.
        Span &timer = report.spans[closed];
        timer.duration = 0;
        open.push_back(closed);
        AddStep(closed, "End", closedFrom, closedLap, closedLine, false);
      }
      closed = -1;
    }

    if (level > open.size() + 1 || (level == open.size() + 1 && isEnd)) {
      Warn(line, "report row at a level with no open timer skipped");
      return;
    }
    if (level == open.size() + 1) {
      // The Start row of a timer.
      std::string_view name = step;
      if (EndsWith(step, " - Start"))
        name.remove_suffix(std::string_view(" - Start").size());
      else if (!cut)
        Warn(line, "timer row at a new level is not a Start row");
      Span span;
      span.name = model.strings.Intern(name);
      span.start = offset;
      span.parent = open.empty() ? -1 : open.back();
      span.depth = static_cast<std::uint16_t>(open.size());
      span.flags = kTimerSpan | (cut ? kCutText : 0);
      span.line = line;
      open.push_back(static_cast<std::int32_t>(report.spans.size()));
      report.spans.push_back(span);
      return;
    }
    while (level < open.size()) {
      Span &lost = report.spans[open.back()];
      Warn(lost.line, "timer " + Name(lost.name) + " has no End row");
      lost.duration = before - lost.start;
      lost.flags |= kUnclosed;
      open.pop_back();
    }

    // A row of the innermost open timer: its name, " - ", its text.
    const std::int32_t owner = open.back();
    const std::string_view name = model.Text(report.spans[owner].name);
    std::string_view text;
    if (StartsWith(step, name) && StartsWith(step.substr(name.size()), " - ")) {
      text = step.substr(name.size() + 3);
    } else if (cut && std::string(name).append(" - ").starts_with(step)) {
      text = {};
    } else {
      const std::size_t dash = step.find(" - ");
      Warn(line, "row of timer " + std::string(step.substr(0, dash)) + " while " +
                     Name(report.spans[owner].name) + " is open");
      text = dash == std::string_view::npos ? std::string_view{} : step.substr(dash + 3);
    }
    if (isEnd) {
      Span &timer = report.spans[owner];
      timer.duration = offset - timer.start;
      open.pop_back();
      closed = owner;
      closedLap = lap;
      closedFrom = before;
      closedLine = line;
      return;
    }
    AddStep(owner, text, before, lap, line, cut);
  }

  void AddStep(std::int32_t owner, std::string_view text, std::int64_t start, std::int64_t lap,
               std::uint64_t at, bool cut) {
    const Span &timer = report.spans[owner];
    Span span;
    span.name = timer.name;
    span.step = model.strings.Intern(text);
    span.start = start;
    span.duration = lap;
    span.parent = owner;
    span.depth = static_cast<std::uint16_t>(timer.depth + 1);
    span.flags = cut ? kCutText : 0;
    span.line = at;
    report.spans.push_back(span);
  }

  std::size_t TotalLine(std::string_view text) {
    // "#ZEBTIMER %10.3f secs"
    std::size_t pos = kTotalStart.size();
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    std::int64_t ms = 0;
    if (!ReadSeconds(text, pos, 3, ms) || text.substr(pos, 5) != " secs") {
      Other(text);
      return text.size();
    }
    pos += 5;
    EndBinaryRun();
    EndIdPending();
    if (!inReport) {
      EndOrphans();
      Warn(line, "total line without a report skipped");
      return pos;
    }
    report.totalLine = ms;
    EndReport();
    return pos;
  }

  void EndOrphans() {
    if (orphanRows == 0)
      return;
    Warn(orphanLine, std::to_string(orphanRows) + " report row" + (orphanRows == 1 ? "" : "s") +
                         " without a heading skipped");
    orphanRows = 0;
  }

  void EndReport() {
    closed = -1;
    while (!open.empty()) {
      Span &lost = report.spans[open.back()];
      Warn(lost.line, "timer " + Name(lost.name) + " has no End row");
      lost.duration = offset - lost.start;
      lost.flags |= kUnclosed;
      open.pop_back();
    }
    inReport = false;
    if (report.spans.empty()) {
      Warn(report.line, "report without rows skipped");
      return;
    }
    report.duration = offset;
    if (report.totalLine >= 0 && report.totalLine != offset)
      Warn(report.line, "report's total line gives " + std::to_string(report.totalLine) +
                            " ms, its rows " + std::to_string(offset) + " ms");
    lastReport = static_cast<std::int32_t>(model.reports.size());
    model.reports.push_back(std::move(report));
    report = Report{};
  }

  // --- id timers ---------------------------------------------------------

  std::size_t IdLine(std::string_view text) {
    const std::size_t limit = std::min(text.size(), kTextLimit);
    std::size_t pos = 0;
    std::int64_t id = 0;
    if (StartsWith(text, kIdStart)) {
      pos = kIdStart.size();
      if (!ReadNumber(text, pos, id) || !Fits32(id) || pos >= text.size() || text[pos] != ' ' ||
          pos >= limit)
        return 0;
      EndIdPending();
      idPending = true;
      idPendingId = static_cast<std::int32_t>(id);
      idPendingText = model.strings.Intern(text.substr(pos + 1, limit - pos - 1));
      idPendingLine = line;
      return limit;
    }
    if (StartsWith(text, kIdEnd)) {
      pos = kIdEnd.size();
      std::int64_t ms = 0;
      if (!ReadNumber(text, pos, id) || !Fits32(id) || text.substr(pos, 1) != " ")
        return 0;
      while (pos < text.size() && text[pos] == ' ')
        ++pos;
      if (!ReadSeconds(text, pos, 2, ms) || !Fits32(ms) || text.substr(pos, 7) != " (secs)" ||
          pos + 7 > limit)
        return 0;
      pos += 7;
      std::string_view endText;
      if (pos < limit && text[pos] == ' ')
        endText = text.substr(pos + 1, limit - pos - 1);
      IdTimer timer;
      timer.id = static_cast<std::int32_t>(id);
      timer.endText = model.strings.Intern(endText);
      timer.duration = ms;
      timer.file = file;
      timer.line = line;
      timer.report = lastReport;
      if (idPending && idPendingId == timer.id) {
        timer.startText = idPendingText;
        idPending = false;
      } else {
        EndIdPending();
        Warn(line, "end of id timer " + std::to_string(timer.id) + " without its start line");
      }
      model.idTimers.push_back(timer);
      return limit;
    }
    if (StartsWith(text, kIdNotFound)) {
      pos = kIdNotFound.size();
      if (!ReadNumber(text, pos, id) || !Fits32(id) ||
          !StartsWith(text.substr(pos), kNotFoundMiddle))
        return 0;
      pos += kNotFoundMiddle.size();
      // The text has no line end: it ends at the ")" after which the next
      // text of the timers begins, or else at the last ")" it can reach.
      std::size_t end = std::string_view::npos;
      for (std::size_t i = pos; i < limit; ++i) {
        if (text[i] != ')')
          continue;
        if (i + 1 == text.size() || StartsTimerText(text.substr(i + 1))) {
          end = i;
          break;
        }
        end = i;
      }
      std::size_t used = end == std::string_view::npos ? limit : end + 1;
      EndIdPending();
      IdTimer timer;
      timer.id = static_cast<std::int32_t>(id);
      timer.endText = model.strings.Intern(
          text.substr(pos, (end == std::string_view::npos ? limit : end) - pos));
      timer.found = false;
      timer.file = file;
      timer.line = line;
      timer.report = lastReport;
      model.idTimers.push_back(timer);
      return used;
    }
    return 0;
  }

  void EndIdPending() {
    if (!idPending)
      return;
    idPending = false;
    Warn(idPendingLine,
         "start of id timer " + std::to_string(idPendingId) + " without its end line");
  }

  void Finish() {
    if (!carry.empty() || skippingLongLine) {
      Line(carry);
      carry.clear();
      skippingLongLine = false;
    }
    EndBinaryRun();
    EndIdPending();
    EndOrphans();
    if (inReport) {
      Warn(report.line, "report ends without its total line (the log ends)");
      EndReport();
    }
  }
};

TimerLogReader::TimerLogReader(Timeline &model, std::string fileName) {
  const auto file = static_cast<std::uint32_t>(model.files.size());
  model.files.push_back(std::move(fileName));
  m_State = new State(model, file);
}

TimerLogReader::~TimerLogReader() { delete m_State; }

void TimerLogReader::Feed(const char *data, std::size_t size) {
  State &state = *m_State;
  const char *end = data + size;
  while (data < end) {
    const char *newline = static_cast<const char *>(std::memchr(data, '\n', end - data));
    const char *stop = newline ? newline : end;
    if (state.skippingLongLine) {
      if (newline) {
        state.skippingLongLine = false;
        state.Line(state.carry);
        state.carry.clear();
      }
    } else if (!state.carry.empty() || !newline) {
      // A line spread over pieces: kept until its end arrives.
      const std::size_t room = kMaxLine - state.carry.size();
      const std::size_t piece = static_cast<std::size_t>(stop - data);
      if (piece > room) {
        state.carry.append(data, room);
        state.skippingLongLine = true;
        state.Warn(state.line + 1, "line longer than " + std::to_string(kMaxLine >> 20) +
                                       " MiB: the rest of it skipped");
        if (newline) {
          state.skippingLongLine = false;
          state.Line(state.carry);
          state.carry.clear();
        }
      } else {
        state.carry.append(data, piece);
        if (newline) {
          state.Line(state.carry);
          state.carry.clear();
        }
      }
    } else {
      state.Line(std::string_view(data, static_cast<std::size_t>(stop - data)));
    }
    data = newline ? newline + 1 : end;
  }
}

void TimerLogReader::Finish() { m_State->Finish(); }

bool ReadTimerLog(const std::string &path, Timeline &model) {
  const bool standardInput = path == "-";
  std::FILE *in = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  TimerLogReader reader(model, standardInput ? "(standard input)" : path);
  const auto file = static_cast<std::uint32_t>(model.files.size() - 1);
  if (!in) {
    model.Warn(file, 0, std::string("cannot open: ") + std::strerror(errno));
    return false;
  }
  constexpr std::size_t kPiece = 1u << 20;
  std::unique_ptr<char[]> buffer(new char[kPiece]);
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kPiece, in);
    reader.Feed(buffer.get(), got);
    if (got < kPiece) {
      if (std::ferror(in)) {
        model.Warn(file, 0, std::string("read error: ") + std::strerror(errno));
        ok = false;
      }
      break;
    }
  }
  reader.Finish();
  if (!standardInput)
    std::fclose(in);
  return ok;
}

} // namespace zeb::timeline
