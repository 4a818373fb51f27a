// What zebtimeline makes of a Timeline: Trace Event Format JSON, a
// self-contained HTML page, and a summary of every timer and step.
#pragma once

#include "TimelineModel.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::timeline {

// Buffered output to a stream, to a string, or to nowhere (to measure).
class Output {
public:
  explicit Output(std::FILE *file) : m_File(file) { m_Buffer.reserve(kChunk); }
  explicit Output(std::string *target) : m_Target(target) {}
  Output() = default; // discards what it is given
  ~Output() { Flush(); }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;

  void Put(std::string_view text) {
    m_Buffer.append(text);
    if (m_Buffer.size() >= kChunk)
      Flush();
  }
  void Put(char c) {
    m_Buffer.push_back(c);
    if (m_Buffer.size() >= kChunk)
      Flush();
  }
  void Int(std::int64_t value);
  void Flush();
  // False when a write to the stream failed.
  bool Ok() const { return m_Ok; }
  std::uint64_t Written() const { return m_Written + m_Buffer.size(); }

private:
  static constexpr std::size_t kChunk = 1u << 16;
  std::FILE *m_File = nullptr;
  std::string *m_Target = nullptr;
  std::string m_Buffer;
  std::uint64_t m_Written = 0;
  bool m_Ok = true;
};

// A JSON string literal of log text. The log's text is in the writer's ANSI
// code page: valid UTF-8 passes as it is, any other byte is taken as Latin-1.
// '<', '>' and '&' are escaped too, so that the literal can stand inside an
// HTML script element.
std::string JsonString(std::string_view text);

// Log text for a terminal, as UTF-8 by the rule of JsonString: control
// characters (C0, DEL and C1) become \xHH, so that a log cannot move the
// cursor, retitle the window or forge lines of the summary and the warnings.
std::string PlainText(std::string_view text);

// Trace Event Format: complete ("X") events in microseconds, one track per
// report, the id timers on tracks of their own.
void WriteTraceJson(const Timeline &model, Output &out);

// One page with everything inline: a lane per report with nested bars, zoom
// and pan, a tooltip on every bar, and a table of the slowest steps.
void WriteTimelinePage(const Timeline &model, Output &out);

// Every timer (step empty, `timer` true) and every step of a timer, across
// all reports; id timers by their id and start text.
struct SummaryRow {
  std::string timer;
  std::string step;
  bool isTimer = false;
  bool isIdTimer = false;
  std::uint64_t count = 0;
  std::int64_t total = 0, min = 0, median = 0, p95 = 0, max = 0; // milliseconds
};
// Timers closed without an End row are left out. Sorted by total time, the
// largest first. Median and 95th percentile are
// nearest-rank values: each is one of the measured durations.
std::vector<SummaryRow> Summarize(const Timeline &model);
void WriteSummaryText(const std::vector<SummaryRow> &rows, Output &out);
void WriteSummaryJson(const std::vector<SummaryRow> &rows, Output &out);

// Where a report's first row lies, in milliseconds from the earliest report
// start of the model (reports whose heading could not be read start at 0).
class ReportClock {
public:
  explicit ReportClock(const Timeline &model);
  std::int64_t StartOf(const Report &report) const;

private:
  std::int64_t m_Base = 0;
};

} // namespace zeb::timeline
