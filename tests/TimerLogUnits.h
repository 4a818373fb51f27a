// Reads a timer log back as whole units - step-timer reports, id-timer pairs
// and single lines of other writers - and checks that each unit is intact:
// a report runs from its heading to its total line with every timer opened
// and closed at the right indentation, and the two lines of an id timer
// follow each other. Anything else means output was interleaved. (Step texts
// "Start" and "End", which would look like timers opening and closing, are
// not used by the writers of such a log.)
#pragma once

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace timer_log {

struct Row {
  std::string name, step;
  bool operator==(const Row &other) const { return name == other.name && step == other.step; }
};

struct Report {
  std::vector<Row> rows;
};

struct Units {
  std::vector<Report> reports;
  std::map<long, int> idPairs;    // id -> number of start/end pairs
  int notFound = 0;               // id-timer ends without a start
  std::vector<std::string> lines; // every other line, as written
  std::string error;              // the first broken unit, if any
};

inline Units Parse(const std::string &text) {
  static const std::regex kRow("ZEBTIMER [ 0-9-]{13}((    )+)([^\n]*) - ([^\n]*)");
  static const std::regex kTotal("#ZEBTIMER +[0-9.]+ secs");
  static const std::regex kStart("\\$\\$\\$\\$ StartTimer: Id:(-?[0-9]+) .*");
  static const std::regex kEnd("\\$\\$\\$\\$ EndTimer  : Id:(-?[0-9]+) +-?[0-9.]+ \\(secs\\) .*");
  // Has no line end of its own: what is written next continues its line.
  static const std::regex kNotFound(
      "\\$\\$\\$\\$ Start Timer with Id -?[0-9]+ is not found \\([^)]*\\)");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);

  Units units;
  auto broken = [&](std::size_t at, const std::string &why) {
    if (units.error.empty())
      units.error = why + " at line " + std::to_string(at + 1) + ": " +
                    (at < lines.size() ? lines[at] : std::string("(end)"));
  };
  std::smatch match, endMatch;
  for (std::size_t i = 0; i < lines.size() && units.error.empty(); ++i) {
    bool joined = false;
    while (std::regex_search(lines[i], match, kNotFound, std::regex_constants::match_continuous)) {
      ++units.notFound;
      lines[i].erase(0, static_cast<std::size_t>(match.length(0)));
      joined = true;
    }
    const std::string &line = lines[i];
    if (joined && line.empty())
      continue;
    if (line.rfind("------------ ", 0) == 0) {
      if (i + 1 >= lines.size() || lines[i + 1] != "ZEBTIMER Total\tLap  \tStep") {
        broken(i + 1, "heading without its column line");
        break;
      }
      Report report;
      int depth = 0;
      for (i += 2; i < lines.size() && std::regex_match(lines[i], match, kRow); ++i) {
        int level = static_cast<int>(match[1].length() / 4);
        std::string step = match[4];
        report.rows.push_back({match[3], step});
        bool start = step == "Start" && level == depth + 1;
        if (start)
          ++depth;
        else if (level != depth || depth == 0)
          broken(i, "row at the wrong level");
        else if (step == "End")
          --depth;
      }
      if (depth != 0)
        broken(i, "report ends with a timer open");
      if (i >= lines.size() || !std::regex_match(lines[i], kTotal))
        broken(i, "report without its total line");
      units.reports.push_back(std::move(report));
    } else if (std::regex_match(line, match, kStart)) {
      if (i + 1 >= lines.size() || !std::regex_match(lines[i + 1], endMatch, kEnd) ||
          match[1] != endMatch[1])
        broken(i, "id-timer start line without its end line");
      ++units.idPairs[std::stol(match[1])];
      ++i;
    } else {
      units.lines.push_back(line);
    }
  }
  return units;
}

} // namespace timer_log
