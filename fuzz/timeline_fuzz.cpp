// The timer log reader on any bytes, fed in pieces that the input chooses:
// it never crashes, reads the same model however the bytes are split, and
// every output it feeds stays well-formed (the trace and the summary JSON
// are checked for balanced brackets outside strings).
#include "TimelineModel.h"
#include "TimelineOutput.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zeb::timeline;

// The model as text, to compare two readings.
std::string Fingerprint(const Timeline &model) {
  std::string text;
  for (const Report &report : model.reports) {
    text += report.date + " " + report.time + " " + std::to_string(report.line) + "\n";
    for (const Span &span : report.spans) {
      text += std::to_string(span.depth) + " " + std::string(model.Text(span.name)) + " - " +
              std::string(model.Text(span.step)) + " " + std::to_string(span.start) + "+" +
              std::to_string(span.duration) + " " + std::to_string(span.flags) + "\n";
      FUZZ_CHECK(span.parent < 0 || report.spans[span.parent].IsTimer());
    }
  }
  for (const IdTimer &timer : model.idTimers)
    text += std::to_string(timer.id) + std::string(model.Text(timer.endText)) + "\n";
  for (const OtherLine &other : model.others)
    text += std::to_string(other.line) + other.text + "\n";
  for (const Warning &warning : model.warnings)
    text += std::to_string(warning.line) + warning.message + "\n";
  return text;
}

bool BalancedJson(const std::string &json) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      else if (static_cast<unsigned char>(c) < 0x20)
        return false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth < 0)
        return false;
    }
  }
  return depth == 0 && !inString;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::size_t piece = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string log = provider.ConsumeRemainingBytesAsString();

  Timeline whole;
  {
    TimerLogReader reader(whole, "fuzz.log");
    reader.Feed(log.data(), log.size());
    reader.Finish();
  }
  Timeline pieces;
  {
    TimerLogReader reader(pieces, "fuzz.log");
    for (std::size_t at = 0; at < log.size(); at += piece)
      reader.Feed(log.data() + at, std::min(piece, log.size() - at));
    reader.Finish();
  }
  FUZZ_CHECK(Fingerprint(whole) == Fingerprint(pieces));

  std::string trace, summary, page;
  {
    Output out(&trace);
    WriteTraceJson(whole, out);
  }
  FUZZ_CHECK(BalancedJson(trace));
  {
    Output out(&summary);
    WriteSummaryJson(Summarize(whole), out);
  }
  FUZZ_CHECK(BalancedJson(summary));
  {
    Output out(&page);
    WriteTimelinePage(whole, out);
  }
  // The model's text never closes the page's data element early: the page
  // has its two script elements and no more.
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script>"); at != std::string::npos;
       at = page.find("</script>", at + 1))
    ++closings;
  FUZZ_CHECK(closings == 2);
  return 0;
}
