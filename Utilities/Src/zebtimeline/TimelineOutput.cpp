// Trace Event Format JSON and the summary.
#include "TimelineOutput.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <tuple>

namespace zeb::timeline {

// Digits are produced least significant first and stored from the end of the buffer backward. For
// -305 the buffer gets '5', '0', '3' and then '-', leaving "-305" between p and end. The most
// digits possible are 20, plus a sign, which fits the 24 bytes.
void Output::Int(std::int64_t value) {
  char digits[24];
  char *end = digits + sizeof digits;
  char *p = end;
  // Negating in unsigned arithmetic gives the magnitude even for the most negative int64, whose
  // positive value does not fit in int64: -9223372036854775808 gives 9223372036854775808.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // A do-while loop, so that 0 still writes one digit.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0)
    *--p = '-';
  Put(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// Hands the buffer to the file or to the string target. With neither, the bytes are dropped but
// still counted, which is how the default Output measures a size.
void Output::Flush() {
  if (m_Buffer.empty())
    return;
  m_Written += m_Buffer.size();
  if (m_File) {
    // A short fwrite only clears m_Ok. The buffer is discarded either way and nothing is retried,
    // so a failed write shows only through Ok().
    if (std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File) != m_Buffer.size())
      m_Ok = false;
  } else if (m_Target) {
    m_Target->append(m_Buffer);
  }
  m_Buffer.clear();
}

namespace {

// Length of the UTF-8 sequence at `p`, or 0 when it is not a valid one.
std::size_t Utf8Length(const unsigned char *p, const unsigned char *end) {
  // The lead byte fixes the length and the smallest code point that length may carry. Bytes 0x80
  // to 0xC1, including a lone continuation byte, and bytes 0xF5 and above return 0.
  const unsigned char c = *p;
  std::size_t length;
  std::uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not valid.
  if (static_cast<std::size_t>(end - p) < length)
    return 0;
  // The lead byte keeps its low payload bits: mask 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
  // For E2 82 AC, code goes 0x2, then 0x82, then 0x20AC, which is at least 0x800, so 3 is
  // returned.
  std::uint32_t code = c & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Each following byte must have the form 10xxxxxx.
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), code points past U+10FFFF and
  // UTF-16 surrogate halves.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

} // namespace

// Works in one pass. A valid UTF-8 run is copied whole, any other byte of 0x80 and above becomes
// the two UTF-8 bytes of its Latin-1 character, and ASCII is copied or escaped.
std::string JsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json;
  // The extra two bytes are for the quotes; escapes and re-encoded bytes can still grow the
  // string.
  json.reserve(text.size() + 2);
  json.push_back('"');
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const auto *end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      if (const std::size_t length = Utf8Length(p, end)) {
        json.append(reinterpret_cast<const char *>(p), length);
        p += length;
        continue;
      }
      // Latin-1: U+0080 to U+00FF.
      json.push_back(static_cast<char>(0xC0 | (c >> 6)));
      // For 0xE9 these give 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, the UTF-8 form of U+00E9.
      json.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c == '"' || c == '\\') {
      // A quote and a backslash take a backslash escape, as JSON requires.
      json.push_back('\\');
      json.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
      json.append("\\u00");
      json.push_back(kHex[c >> 4]);
      json.push_back(kHex[c & 15]);
    } else {
      json.push_back(static_cast<char>(c));
    }
    // Every branch that reaches this line took one byte. Only a valid multi-byte sequence skips
    // further, through the continue above.
    ++p;
  }
  json.push_back('"');
  return json;
}

// Reads bytes the same way JsonString does. The variable code holds the character value wherever
// the control test needs it, and length holds the bytes that character took.
std::string PlainText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string plain;
  plain.reserve(text.size());
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const auto *end = p + text.size();
  while (p < end) {
    unsigned code = *p;
    std::size_t length = 1;
    if (code >= 0x80) {
      // Only two-byte sequences are decoded, because the C1 controls U+0080 to U+009F are the
      // pairs C2 80 to C2 9F. A longer sequence leaves code at its lead byte, 0xE0 or above, which
      // no control range below matches.
      length = Utf8Length(p, end);
      if (length == 2)
        code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (length == 0) // not UTF-8: an ANSI byte, taken as Latin-1 as in JSON
        length = 1;
    }
    // A raw 0x85 and the pair C2 85 both reach here with code 0x85 and both come out as \x85. Here
    // code is below 0xA0, so code >> 4 stays inside kHex.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      plain.append("\\x");
      plain.push_back(kHex[code >> 4]);
      plain.push_back(kHex[code & 15]);
    } else if (length == 1 && code >= 0x80) {
      plain.push_back(static_cast<char>(0xC0 | (code >> 6)));
      plain.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // Printable ASCII and valid UTF-8 sequences are copied as they are.
      plain.append(reinterpret_cast<const char *>(p), length);
    }
    p += length;
  }
  return plain;
}

// The base is the earliest start among reports with a non-negative anchor, where a start is anchor
// * 1000 minus the report's duration. Anchors 100 and 99 with durations 2500 and 500 give starts
// 97500 and 98500, so the base is 97500. With no such report the base stays 0.
ReportClock::ReportClock(const Timeline &model) {
  bool any = false;
  for (const Report &report : model.reports) {
    // A report with a negative anchor takes no part in the base.
    if (report.anchor < 0)
      continue;
    const std::int64_t start = report.anchor * 1000 - report.duration;
    if (!any || start < m_Base)
      m_Base = start;
    any = true;
  }
}

// Subtracting the base puts the earliest report at 0. In the example above, the second report
// starts at 1000.
std::int64_t ReportClock::StartOf(const Report &report) const {
  if (report.anchor < 0)
    return 0;
  return report.anchor * 1000 - report.duration - m_Base;
}

namespace {

// The JSON literals of the model's texts, each made once.
class JsonTexts {
public:
  // One slot per string id, filled on first use. An empty slot means the literal is not made yet,
  // which works because every JsonString result has at least its two quotes. The vector is never
  // resized, so returned references stay valid.
  explicit JsonTexts(const Timeline &model) : m_Model(model), m_Texts(model.strings.size()) {}
  const std::string &operator[](std::uint32_t id) {
    std::string &text = m_Texts[id];
    if (text.empty())
      text = JsonString(m_Model.Text(id));
    return text;
  }

private:
  const Timeline &m_Model;
  std::vector<std::string> m_Texts;
};

// Id timers on as few tracks as keep each track's events apart: in the
// order of their starts, each goes on the lowest-numbered track whose last
// event has ended. The tracks free at a start are kept in a heap, those still
// busy in another by their end, so that many overlapping id timers cost
// n log n and not n squared.
std::vector<int> IdTracks(const std::vector<std::pair<std::int64_t, std::int64_t>> &spans) {
  // The spans are taken by index in order of start. The stable sort keeps equal starts in input
  // order, so the tracks are the same on every run.
  std::vector<std::size_t> order(spans.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return spans[a].first < spans[b].first; });
  std::vector<int> track(spans.size());
  using Busy = std::pair<std::int64_t, int>; // end, track
  std::priority_queue<Busy, std::vector<Busy>, std::greater<Busy>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<int>> free;
  int tracks = 0;
  for (std::size_t i : order) {
    // A track whose last event ended at or before this start is free again. An end equal to the
    // start counts, so spans that only touch share a track.
    while (!busy.empty() && busy.top().first <= spans[i].first) {
      free.push(busy.top().second);
      busy.pop();
    }
    int t;
    // A new track is opened only when none is free. For spans (start 0, length 10), (5, 10) and
    // (10, 5), the first takes track 0 until 10 and the second takes track 1 until 15. The third
    // frees track 0 at 10 and takes it, giving 0, 1, 0.
    if (free.empty()) {
      t = tracks++;
    } else {
      t = free.top();
      free.pop();
    }
    busy.emplace(spans[i].first + spans[i].second, t);
    // Results are stored by input index, so track[i] belongs to spans[i].
    track[i] = t;
  }
  return track;
}

} // namespace

// Writes metadata and complete events for the reports under pid 1, then the id timers under pid 2.
// Model times are milliseconds and are multiplied by 1000 into microseconds as they are written.
void WriteTraceJson(const Timeline &model, Output &out) {
  JsonTexts texts(model);
  const ReportClock clock(model);
  constexpr int kIdPid = 2;
  // Id timers: drawn ending at the end of the report written before them.
  std::vector<std::pair<std::int64_t, std::int64_t>> idSpans;
  std::vector<std::size_t> idIndex;
  // An id timer longer than the time before its report moves everything
  // later, so that no event starts before 0.
  std::int64_t shift = 0;
  // Each id timer ends where its report's last row ends, and one without a report ends at 0. A
  // timer that was not found gets zero duration and is later written as an instant at that end.
  for (std::size_t i = 0; i < model.idTimers.size(); ++i) {
    const IdTimer &timer = model.idTimers[i];
    std::int64_t end = 0;
    if (timer.report >= 0) {
      const Report &report = model.reports[static_cast<std::size_t>(timer.report)];
      end = clock.StartOf(report) + report.duration;
    }
    const std::int64_t duration = timer.found ? std::max<std::int64_t>(timer.duration, 0) : 0;
    idSpans.emplace_back(end - duration, duration);
    idIndex.push_back(i);
    // A report ending at 300 with a 500 ms id timer puts the timer's start at -200. The shift then
    // becomes 200, and every event moves 200 ms later.
    shift = std::max(shift, duration - end);
  }
  // So does a step after a clock that went back past the report's first row.
  for (const Report &report : model.reports)
    for (const Span &span : report.spans)
      shift = std::max(shift, -(clock.StartOf(report) + span.start));
  // Every later record is written with a leading comma, which works because this process_name
  // record always comes first.
  out.Put("{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n");
  out.Put("{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"tid\":0,"
          "\"args\":{\"name\":\"Step timer reports\"}}");
  // A track per report, named by its heading and where it was read.
  for (std::size_t r = 0; r < model.reports.size(); ++r) {
    const Report &report = model.reports[r];
    // Track ids start at 1, one per report in model order. The sort_index repeats the tid, so
    // viewers list the tracks in that order.
    const auto tid = static_cast<std::int64_t>(r + 1);
    out.Put(",\n{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":");
    out.Int(tid);
    out.Put(",\"args\":{\"name\":");
    out.Put(JsonString(report.date + " " + report.time + " (" + model.files[report.file] + ":" +
                       std::to_string(report.line) + ")"));
    out.Put("}}");
    out.Put(",\n{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":1,\"tid\":");
    out.Int(tid);
    out.Put(",\"args\":{\"sort_index\":");
    out.Int(tid);
    out.Put("}}");
    // The same shift is added to every event, which keeps the distances between events and keeps
    // all times at 0 or above.
    const std::int64_t reportStart = clock.StartOf(report) + shift;
    for (const Span &span : report.spans) {
      out.Put(",\n{\"name\":");
      // A timer's bar is named by the timer and a step's bar by the step text. args.timer carries
      // the timer name in both cases.
      out.Put(texts[span.IsTimer() ? span.name : span.step]);
      out.Put(span.IsTimer() ? ",\"cat\":\"timer\",\"ph\":\"X\",\"ts\":"
                             : ",\"cat\":\"step\",\"ph\":\"X\",\"ts\":");
      // Milliseconds to microseconds: a reportStart of 1200 and a span start of 35 give ts
      // 1235000.
      out.Int((reportStart + span.start) * 1000);
      out.Put(",\"dur\":");
      // A clock that went back gives a negative lap; a trace has no such time.
      out.Int(std::max<std::int64_t>(span.duration, 0) * 1000);
      out.Put(",\"pid\":1,\"tid\":");
      out.Int(tid);
      out.Put(",\"args\":{\"timer\":");
      out.Put(texts[span.name]);
      out.Put(",\"line\":");
      out.Int(static_cast<std::int64_t>(span.line));
      // Each flag becomes an optional arg, written only when it is set.
      if (span.flags & kUnclosed)
        out.Put(",\"unclosed\":true");
      if (span.flags & kCutText)
        out.Put(",\"cut\":true");
      out.Put("}}");
    }
  }

  const std::vector<int> tracks = IdTracks(idSpans);
  // IdTracks numbers its tracks from 0 without gaps, so the largest number plus one is the count.
  int trackCount = 0;
  for (int t : tracks)
    trackCount = std::max(trackCount, t + 1);
  // The pid 2 process gets a name only when there are id timers to show.
  if (!model.idTimers.empty())
    out.Put(",\n{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":2,\"tid\":0,"
            "\"args\":{\"name\":\"Id timers\"}}");
  // Every id track has the same name, and their tids start at 1 as the report tracks do.
  for (int t = 0; t < trackCount; ++t) {
    out.Put(",\n{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":2,\"tid\":");
    out.Int(t + 1);
    out.Put(",\"args\":{\"name\":\"Id timers\"}}");
  }
  for (std::size_t i = 0; i < idIndex.size(); ++i) {
    const IdTimer &timer = model.idTimers[idIndex[i]];
    out.Put(",\n{\"name\":");
    // A found timer becomes a complete event. A timer that was not found becomes an instant event
    // with thread scope ("s":"t") at its end time, with no dur.
    if (timer.found) {
      out.Put(JsonString("Id " + std::to_string(timer.id) + " " +
                         std::string(model.Text(timer.startText))));
      out.Put(",\"cat\":\"id\",\"ph\":\"X\",\"ts\":");
      out.Int((idSpans[i].first + shift) * 1000);
      out.Put(",\"dur\":");
      out.Int(idSpans[i].second * 1000);
    } else {
      out.Put(JsonString("Id " + std::to_string(timer.id) + " not found"));
      out.Put(",\"cat\":\"id\",\"ph\":\"i\",\"s\":\"t\",\"ts\":");
      out.Int((idSpans[i].first + shift) * 1000);
    }
    out.Put(",\"pid\":");
    out.Int(kIdPid);
    out.Put(",\"tid\":");
    // The track comes from IdTracks, so overlapping id timers never share a tid.
    out.Int(tracks[i] + 1);
    out.Put(",\"args\":{\"id\":");
    out.Int(timer.id);
    out.Put(",\"end\":");
    out.Put(texts[timer.endText]);
    out.Put(",\"line\":");
    out.Int(static_cast<std::int64_t>(timer.line));
    out.Put("}}");
  }
  // Closes the event array and the object; the last event has no trailing comma.
  out.Put("\n]}\n");
}

// Groups the durations by key, then reduces each group to one row. The key (kind, name id, step
// id) keeps equal step texts of different timers apart. Timers use step id 0, so all spans of one
// timer fall into one group.
std::vector<SummaryRow> Summarize(const Timeline &model) {
  // (kind, name, step) -> durations; kind 0 timer, 1 step, 2 id timer.
  std::map<std::tuple<int, std::uint32_t, std::uint32_t>, std::vector<std::int64_t>> groups;
  // A timer without its End row ran for an unknown time: it is left out.
  for (const Report &report : model.reports)
    for (const Span &span : report.spans)
      if (!(span.flags & kUnclosed))
        groups[{span.IsTimer() ? 0 : 1, span.name, span.IsTimer() ? 0 : span.step}].push_back(
            span.duration);
  // Id timers are grouped by id and start text. Those not found have no duration and are skipped.
  std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<std::int64_t>> ids;
  for (const IdTimer &timer : model.idTimers)
    if (timer.found)
      ids[{timer.id, timer.startText}].push_back(timer.duration);

  std::vector<SummaryRow> rows;
  // Each group has at least one value, because a group only exists after a push_back, so front()
  // and back() always have an element.
  auto add = [&](SummaryRow row, std::vector<std::int64_t> &values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    row.count = n;
    for (std::int64_t v : values)
      row.total += v;
    row.min = values.front();
    row.max = values.back();
    // Nearest rank: the smallest value with at least p% of the values at or below it.
    auto rank = [&](std::size_t percent) { return values[(percent * n + 99) / 100 - 1]; };
    // The index is ceil(p * n / 100) - 1. With 10 values the median is the 5th smallest ((500 +
    // 99) / 100 - 1 = 4) and p95 is the 10th (index 9). With one value, both are that value.
    row.median = rank(50);
    row.p95 = rank(95);
    rows.push_back(std::move(row));
  };
  for (auto &[key, values] : groups) {
    SummaryRow row;
    // Kind 0 is a timer row and kind 1 a step row; isIdTimer stays false for both.
    row.isTimer = std::get<0>(key) == 0;
    row.timer = model.Text(std::get<1>(key));
    row.step = model.Text(std::get<2>(key));
    add(std::move(row), values);
  }
  for (auto &[key, values] : ids) {
    SummaryRow row;
    row.isIdTimer = true;
    row.timer = "Id " + std::to_string(key.first);
    row.step = model.Text(key.second);
    add(std::move(row), values);
  }
  // The largest total comes first. The stable sort leaves equal totals in map order (timers, then
  // steps, then id timers), so the output is reproducible.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SummaryRow &a, const SummaryRow &b) { return a.total > b.total; });
  return rows;
}

// Numbers are laid out in fixed-width columns through snprintf into a 160-byte buffer, and the
// names are passed through PlainText after them.
void WriteSummaryText(const std::vector<SummaryRow> &rows, Output &out) {
  char line[160];
  std::snprintf(line, sizeof line, "%8s %12s %10s %10s %10s %10s  %s\n", "count", "total ms", "min",
                "median", "p95", "max", "timer - step");
  out.Put(line);
  for (const SummaryRow &row : rows) {
    std::snprintf(line, sizeof line, "%8llu %12lld %10lld %10lld %10lld %10lld  ",
                  static_cast<unsigned long long>(row.count), static_cast<long long>(row.total),
                  static_cast<long long>(row.min), static_cast<long long>(row.median),
                  static_cast<long long>(row.p95), static_cast<long long>(row.max));
    out.Put(line);
    out.Put(PlainText(row.timer));
    // Id rows print "Id 7" and the start text, step rows print "timer - step", and timer rows
    // print the timer alone.
    if (row.isIdTimer) {
      out.Put(" ");
      out.Put(PlainText(row.step));
    } else if (!row.isTimer) {
      out.Put(" - ");
      out.Put(PlainText(row.step));
    }
    out.Put('\n');
  }
}

// An empty list comes out as "[\n]\n".
void WriteSummaryJson(const std::vector<SummaryRow> &rows, Output &out) {
  out.Put("[");
  bool first = true;
  for (const SummaryRow &row : rows) {
    // The first object follows a bare newline, and each later one follows a comma and a newline.
    out.Put(first ? "\n" : ",\n");
    first = false;
    out.Put("{\"kind\":");
    out.Put(row.isIdTimer ? "\"id\"" : row.isTimer ? "\"timer\"" : "\"step\"");
    out.Put(",\"timer\":");
    out.Put(JsonString(row.timer));
    // Id rows call their second text "text" rather than "step", because it holds the id timer's
    // start text.
    out.Put(row.isIdTimer ? ",\"text\":" : ",\"step\":");
    out.Put(JsonString(row.step));
    out.Put(",\"count\":");
    out.Int(static_cast<std::int64_t>(row.count));
    out.Put(",\"total_ms\":");
    out.Int(row.total);
    out.Put(",\"min_ms\":");
    out.Int(row.min);
    out.Put(",\"median_ms\":");
    out.Int(row.median);
    out.Put(",\"p95_ms\":");
    out.Int(row.p95);
    out.Put(",\"max_ms\":");
    out.Int(row.max);
    out.Put("}");
  }
  out.Put("\n]\n");
}

} // namespace zeb::timeline
