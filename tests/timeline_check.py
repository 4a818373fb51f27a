#!/usr/bin/env python3
"""zebtimeline end to end, on the sample log.

    timeline_check.py trace ZEBTIMELINE SAMPLE   the trace keeps the Trace Event Format's rules
    timeline_check.py page ZEBTIMELINE SAMPLE    the page in headless Chromium: no console
                                                 message, one bar per span with its label
    timeline_check.py cli ZEBTIMELINE SAMPLE     warnings name file and line; the exit status

Exit status 77 (skipped) only when Chromium is not installed.
"""
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(tool, *args, stdin=None):
    return subprocess.run([tool, *args], input=stdin, capture_output=True, timeout=120)


# The sample's first report, as it was run: (name, step or None, start, duration) in ms.
FIRST_REPORT = [
    ("Burn", None, 0, 9055), ("Burn", "Check drive", 0, 120), ("Prepare", None, 120, 1340),
    ("Prepare", "Read project", 120, 180), ("Prepare", "Build DVD image layout", 300, 1150),
    ("Write", None, 1460, 6700), ("Write", "Lead-in", 1460, 440), ("Verify buffer", None, 1900, 85),
    ("Write", "Data", 1985, 5415), ("Write", "Lead-out", 7400, 750), ("Finalize", None, 8170, 730),
    ("Burn", "Eject", 8900, 150),
]


def trace_events(tool, sample):
    result = run(tool, "--trace", sample)
    check(result.returncode == 0, f"--trace exit status {result.returncode}: {result.stderr!r}")
    return json.loads(result.stdout)["traceEvents"]


def check_trace(tool, sample):
    events = trace_events(tool, sample)
    tracks = {}
    for event in events:
        where = f"event {event}"
        for field, kind in (("name", str), ("ph", str), ("pid", int), ("tid", int)):
            check(isinstance(event.get(field), kind), f"{where}: {field} missing or not {kind.__name__}")
        ph = event.get("ph")
        check(ph in ("X", "M", "i"), f"{where}: phase {ph!r}")
        if ph == "M":
            check(event["name"] in ("process_name", "thread_name", "thread_sort_index"), where)
            check(isinstance(event.get("args"), dict), f"{where}: metadata without args")
            continue
        check(isinstance(event.get("ts"), int) and event["ts"] >= 0, f"{where}: ts")
        if ph == "i":
            check(event.get("s") in ("t", "p", "g"), f"{where}: instant scope")
            continue
        check(isinstance(event.get("dur"), int) and event["dur"] >= 0, f"{where}: dur")
        check(event["ts"] % 1000 == 0 and event["dur"] % 1000 == 0, f"{where}: not whole ms in us")
        tracks.setdefault((event["pid"], event["tid"]), []).append(event)

    # Complete events of one track nest: none ends inside another and outside it.
    for track, spans in tracks.items():
        spans.sort(key=lambda e: (e["ts"], -e["dur"]))
        stack = []
        for span in spans:
            while stack and stack[-1] <= span["ts"]:
                stack.pop()
            end = span["ts"] + span["dur"]
            check(not stack or end <= stack[-1], f"track {track}: {span['name']} overlaps its parent")
            stack.append(end)

    # The first report's track: the spans as they ran, durations in us = ms x 1000.
    first = min(tid for (pid, tid) in tracks if pid == 1)
    spans = [e for e in events if e.get("ph") == "X" and e["pid"] == 1 and e["tid"] == first]
    base = spans[0]["ts"]
    got = [(e["args"]["timer"], None if e["cat"] == "timer" else e["name"],
            (e["ts"] - base) // 1000, e["dur"] // 1000) for e in spans]
    check(got == FIRST_REPORT, f"first report:\n  {got}\n  expected\n  {FIRST_REPORT}")
    reports = {tid for (pid, tid) in tracks if pid == 1}
    check(len(reports) == 4, f"{len(reports)} report tracks, expected 4")
    ids = sorted(e["dur"] for e in events if e.get("pid") == 2 and e.get("ph") == "X")
    check(ids == [2990000, 12340000], f"id timers {ids}")
    check(any(e.get("ph") == "i" and e["name"] == "Id 8 not found" for e in events), "not-found id")


class Bars(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.bars = []
        self.body = {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        classes = (attrs.get("class") or "").split()
        if tag == "body":
            self.body = attrs
        if tag == "div" and "bar" in classes and ("timer" in classes or "step" in classes):
            self.bars.append((attrs.get("data-label"), attrs.get("data-name"), attrs.get("data-ms")))


def render(chromium, tool, log, scratch, plain=True):
    """The page of `log` as Chromium leaves its DOM; for a log of plain names, the
    page's source is also checked to fetch nothing."""
    page = os.path.join(scratch, "timeline.html")
    result = run(tool, "--html", "-o", page, log)
    check(result.returncode in (0, 1), f"--html exit status {result.returncode}: {result.stderr!r}")
    source = open(page, encoding="utf-8").read()
    # Nothing to fetch: no address, no external script, style or font.
    for needle in ("://", " src=", "@import", "url(") if plain else ():
        check(needle not in source, f"the page holds {needle!r}")
    profile = os.path.join(scratch, "profile")
    browser = subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         f"--user-data-dir={profile}", "--enable-logging=stderr", "--v=0",
         "--virtual-time-budget=5000", "--dump-dom", "file://" + page],
        capture_output=True, timeout=120, text=True, errors="replace")
    console = [line for line in browser.stderr.splitlines() if ":CONSOLE" in line]
    check(not console, f"console messages: {console}")
    dom = Bars()
    dom.feed(browser.stdout)
    check(dom.body.get("data-ready") == "1", f"the page's script did not finish: {dom.body}")
    check("data-errors" not in dom.body, f"script errors: {dom.body.get('data-errors')}")
    return dom


# Names that would end the page's script, open a comment, run a handler,
# end a line in older script parsers, or look like a template.
HOSTILE_NAMES = [
    '</script><script>document.body.dataset.pwned="1"</script>', "<!--", "<script>",
    '<img src=x onerror="document.body.dataset.pwned=2">', "a\u2028b\u2029c", "{{7*7}} ${7*7}",
    "\"'`&amp;", "]]>",
]


def check_page(tool, sample):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("chromium is not installed: the page test is skipped")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as scratch:
        dom = render(chromium, tool, sample, scratch)
        rows = ["------------ 06/14/10 14:05:09 -----------------", "ZEBTIMER Total\tLap  \tStep",
                "ZEBTIMER                  Burn - Start"]
        for name in HOSTILE_NAMES:
            rows += [f"ZEBTIMER                      {name} - Start",
                     f"ZEBTIMER             5        {name} - {name}",
                     f"ZEBTIMER     5       0        {name} - End"]
        rows += [f"ZEBTIMER {5 * len(HOSTILE_NAMES):5d}       0    Burn - End", "#ZEBTIMER      0.040 secs"]
        hostile = os.path.join(scratch, "hostile.log")
        with open(hostile, "w", encoding="utf-8") as log:
            log.write("\n".join(rows) + "\n")
        attacked = render(chromium, tool, hostile, scratch, plain=False)
    check("data-pwned" not in attacked.body, f"the log's text ran as script: {attacked.body}")
    labels = [label for label, _, _ in attacked.bars]
    check(labels == ["Burn"] + [name for name in HOSTILE_NAMES for _ in (0, 1)],
          f"hostile labels: {labels}")

    # One bar per span of the trace, in the same order, with the same label.
    spans = [e for e in trace_events(tool, sample) if e.get("ph") == "X" and e["pid"] == 1]
    expected = [(e["name"], e["args"]["timer"], str(e["dur"] // 1000)) for e in spans]
    check(dom.bars == expected, f"bars:\n  {dom.bars}\n  expected\n  {expected}")


def check_cli(tool, sample):
    result = run(tool, "--summary", "--json", sample)
    check(result.returncode == 0 and result.stderr == b"", f"summary: {result.returncode} {result.stderr!r}")
    rows = json.loads(result.stdout)
    totals = [row["total_ms"] for row in rows]
    check(totals == sorted(totals, reverse=True), "summary not sorted by total")
    burn = next(row for row in rows if row["kind"] == "timer" and row["timer"] == "Burn")
    check((burn["count"], burn["min_ms"], burn["median_ms"], burn["max_ms"]) == (3, 8149, 9055, 14488),
          f"Burn summary {burn}")

    garbage = open(sample, "rb").read()[:700] + b"\x00\x01\x02 garbage\r\n"
    result = run(tool, "--trace", "-", stdin=garbage)
    check(result.returncode == 1, f"garbage: exit status {result.returncode}")
    stderr = result.stderr.decode()
    check("(standard input):" in stderr and ": warning: " in stderr, f"garbage warnings: {stderr!r}")
    check(json.loads(result.stdout)["traceEvents"], "garbage: no partial output")

    # Names with terminal controls reach the summary and the warnings escaped.
    hostile = (b"------------ 06/14/10 14:05:09 -----------------\n"
               b"ZEBTIMER Total\tLap  \tStep\n"
               b"ZEBTIMER                  B\x1b]0;x\x07 - Start\n"
               b"ZEBTIMER            10    B\x1b]0;x\x07 - \xc2\x9b2J\x1b[2J\n"
               b"ZEBTIMER                  C\x1b[31m - Start\n"
               b"#ZEBTIMER      0.010 secs\n")
    result = run(tool, "--summary", "-", stdin=hostile)
    check(result.returncode == 1, f"terminal controls: exit status {result.returncode}")
    for name, text in (("summary", result.stdout), ("warnings", result.stderr)):
        check(not any(c < 0x20 and c != 0x0a or c == 0x7f for c in text) and b"\xc2\x9b" not in text,
              f"terminal controls in the {name}: {text!r}")
    check(b"B\\x1b]0;x\\x07 - \\x9b2J\\x1b[2J\n" in result.stdout, f"summary: {result.stdout!r}")
    check(b"row of timer C\\x1b[31m while B\\x1b]0;x\\x07 is open" in result.stderr,
          f"warnings: {result.stderr!r}")

    # A missing log among others: the others are still summed, the status is 2.
    missing = os.path.join(os.path.dirname(sample), "no such log")
    result = run(tool, "--summary", "--json", sample, missing, sample)
    check(result.returncode == 2, f"missing file: exit status {result.returncode}")
    check(b"no such log: warning: cannot open" in result.stderr, f"missing file: {result.stderr!r}")
    burn = next(row for row in json.loads(result.stdout) if row["timer"] == "Burn" and row["kind"] == "timer")
    check(burn["count"] == 6, f"missing file: Burn counted {burn['count']} times, expected 6")

    # -o naming the log itself: the log is read whole before the output replaces it.
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "TarvoTimer.log")
        shutil.copyfile(sample, log)
        result = run(tool, "--summary", "--json", "-o", log, log)
        check(result.returncode == 0, f"-o the log: exit status {result.returncode}")
        check(json.load(open(log)) == rows, "-o the log: not the summary of the log")
    result = run(tool, "--trace", "--html", sample)
    check(result.returncode == 2, f"two modes: exit status {result.returncode}")


def main():
    what, tool, sample = sys.argv[1:4]
    {"trace": check_trace, "page": check_page, "cli": check_cli}[what](tool, sample)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
