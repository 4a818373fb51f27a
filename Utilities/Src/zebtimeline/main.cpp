// zebtimeline: the timer log as a timeline page, a trace or a summary.
#include "TimelineOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed to standard output for --help, and after a problem line to standard error by Usage.
constexpr const char *kUsage =
    "usage: zebtimeline --html [-o FILE] LOG...\n"
    "       zebtimeline --trace [-o FILE] LOG...\n"
    "       zebtimeline --summary [--json] [-o FILE] LOG...\n"
    "\n"
    "Reads timer logs (TarvoTimer.log; - for standard input) and writes:\n"
    "  --html     a self-contained page: a lane per step-timer report with its\n"
    "             timers and steps as nested bars, zoom and pan, tooltips, and\n"
    "             the slowest steps; it opens from a file in any current browser\n"
    "  --trace    Trace Event Format JSON for Perfetto UI or chrome://tracing: a\n"
    "             track per report, the id timers on tracks of their own\n"
    "  --summary  every timer and step across all reports: count, total, min,\n"
    "             median, 95th percentile and max in ms, largest total first;\n"
    "             with --json as a JSON array\n"
    "\n"
    "Options:\n"
    "  -o FILE    write to FILE instead of standard output\n"
    "  --help     print this help\n"
    "\n"
    "Anything in the logs that cannot be read is reported on standard error as\n"
    "FILE:LINE: warning: ..., and the rest is still used.\n"
    "\n"
    "Exit status: 0 when everything was read, 1 when anything was skipped or\n"
    "repaired (see the warnings), 2 on a usage error or when a file could not\n"
    "be read or the output not written.\n";

// None means no mode has been chosen yet; main refuses to go on without one.
enum class Mode { None, Html, Trace, Summary };

// Returns 2, the usage-error status, so each caller can return its result straight from main.
int Usage(const char *problem) {
  std::fprintf(stderr, "zebtimeline: %s\n\n%s", problem, kUsage);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  using namespace zeb::timeline;
  Mode mode = Mode::None;
  bool json = false;
  const char *outPath = nullptr;
  std::vector<std::string> logs;
  // Arguments are taken in order, and options and log names may be mixed; a lone "-" is a log
  // (standard input), while any other unknown word starting with "-" is a usage error.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    Mode chosen = Mode::None;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--html") {
      chosen = Mode::Html;
    } else if (arg == "--trace") {
      chosen = Mode::Trace;
    } else if (arg == "--summary") {
      chosen = Mode::Summary;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "-o") {
      // -o takes the next argument as its file; given twice, the last one wins.
      if (++i == argc)
        return Usage("-o needs a file name");
      outPath = argv[i];
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return Usage(("unknown option " + std::string(arg)).c_str());
    } else {
      logs.emplace_back(arg);
    }
    // Repeating the same mode is accepted; only two different modes are refused.
    if (chosen != Mode::None) {
      if (mode != Mode::None && mode != chosen)
        return Usage("choose one of --html, --trace and --summary");
      mode = chosen;
    }
  }
  if (mode == Mode::None)
    return Usage("choose one of --html, --trace and --summary");
  if (json && mode != Mode::Summary)
    return Usage("--json goes with --summary");
  if (logs.empty())
    return Usage("no log file given");

  Timeline model;
  bool readOk = true;
  // ReadTimerLog is called before readOk is tested, so every log is still read after one fails.
  for (const std::string &log : logs)
    readOk = ReadTimerLog(log, model) && readOk;
  // File names and the log's text in the warnings are shown with their
  // control characters escaped.
  for (const Warning &warning : model.warnings) {
    const std::string file = PlainText(model.files[warning.file]);
    const std::string message = PlainText(warning.message);
    if (warning.line)
      std::fprintf(stderr, "%s:%llu: warning: %s\n", file.c_str(),
                   static_cast<unsigned long long>(warning.line), message.c_str());
    else
      std::fprintf(stderr, "%s: warning: %s\n", file.c_str(), message.c_str());
  }
  // warningCount counts every warning while warnings keeps only some, so the rest are reported as
  // one count.
  if (model.warningCount > model.warnings.size())
    std::fprintf(stderr, "zebtimeline: %llu more warnings\n",
                 static_cast<unsigned long long>(model.warningCount - model.warnings.size()));

  std::FILE *file = stdout;
  // The output file is opened only after all logs are read and the warnings printed; failing to
  // open it gives status 2.
  if (outPath && !(file = std::fopen(outPath, "wb"))) {
    std::fprintf(stderr, "zebtimeline: cannot write %s: %s\n", outPath, std::strerror(errno));
    return 2;
  }
  bool written;
  {
    // Output lives only inside this block, so it is done with the file before fflush and fclose
    // run.
    Output out(file);
    if (mode == Mode::Html)
      WriteTimelinePage(model, out);
    else if (mode == Mode::Trace)
      WriteTraceJson(model, out);
    else if (json)
      WriteSummaryJson(Summarize(model), out);
    else
      WriteSummaryText(Summarize(model), out);
    out.Flush();
    written = out.Ok();
  }
  // The write succeeds only if Output, the flush and, for a named file, the close all succeed;
  // standard output is flushed but never closed.
  written = std::fflush(file) == 0 && written;
  if (file != stdout)
    written = std::fclose(file) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "zebtimeline: cannot write %s\n", outPath ? outPath : "the output");
    return 2;
  }
  // Status 2 for a failed write comes first, then 2 for a failed read, then 1 for any warning,
  // else 0; for example, a log that opens but has one skipped row gives 1.
  if (!readOk)
    return 2;
  return model.warningCount ? 1 : 0;
}
