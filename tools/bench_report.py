#!/usr/bin/env python3
"""Runs every benchmark program of a bench build once and prints the table of
bench/README.md: each of our paths beside its peer, with the ratio.

    tools/bench_report.py BUILD_DIR [--repetitions N] [--update bench/README.md]

Times are the median CPU time per operation over the repetitions (CPU time
rather than wall time, so that other load on the machine counts less). The
ratio is peer / ours: above 1 our path is faster. With --update the table
between the markers of the README is replaced.
"""
import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

# (program, our benchmark, peer benchmark, what is compared); a program name
# with ":label" runs that program in the language of the label.
PAIRS = [
    ("catalogue", "BM_ZEBGetErrorCode_Catalogued", "BM_Peer_strerrorname_np",
     "code to symbolic name"),
    ("catalogue", "BM_ZEBGetErrorCode_Uncatalogued", "BM_Peer_strerror_r_Unknown",
     "uncatalogued value to its text"),
    ("messages:de", "ZEBGetErrorString/repeated", "Peer_dgettext/repeated",
     "message lookup, one code (German)"),
    ("messages:de", "ZEBGetErrorString/all_codes", "Peer_dgettext/all_codes",
     "message lookup, every code (German)"),
    ("messages:zh_CN", "ZEBGetErrorString/repeated", "Peer_dgettext/repeated",
     "message lookup, one code (Chinese, code page 936)"),
    ("messages:zh_CN", "ZEBGetErrorString/all_codes", "Peer_dgettext/all_codes",
     "message lookup, every code (Chinese, code page 936)"),
    ("format", "BM_ZEBErrStr_WideFormat", "BM_Peer_swprintf_WideFormat",
     "ZEBErrStr from a wide format"),
    ("format", "BM_ZEBErrStr_Code", "BM_Peer_swprintf_CodeMessage",
     "ZEBErrStr from a code's message"),
    ("format", "BM_ZEBErrStr_NarrowFormat", "BM_Peer_mbstowcs_swprintf_NarrowFormat",
     "ZEBErrStr from a narrow format"),
    ("timing", "BM_StepTimer_NestedOpenAddEntryClose", "BM_Peer_Spdlog_NestedThreeRows",
     "nested step timer: open, step, close"),
    ("timing", "BM_StepTimer_NestedOpenClose", "BM_Peer_Spdlog_NestedTwoRows",
     "nested step timer: open, close"),
    ("timing", "BM_StepTimer_AddEntry", "BM_Peer_Spdlog_OneRow", "one step"),
    ("timing", "BM_IdTimer_StartEnd", "BM_Peer_Spdlog_IdStartEnd", "id timer start and end"),
    ("timing", "BM_StepTimer_Report50Rows", "BM_Peer_Spdlog_Report50Rows",
     "report of 50 rows to log and debugger"),
    ("errorstack", "BM_ErrorStack_ReportAndReadBack/1", "BM_PlainStack_ReportAndReadBack/1",
     "error stack: clear, 1 report, read back"),
    ("errorstack", "BM_ErrorStack_ReportAndReadBack/10", "BM_PlainStack_ReportAndReadBack/10",
     "error stack: clear, 10 reports, read back"),
]

PEERS = {
    "BM_Peer_strerrorname_np": "glibc strerrorname_np",
    "BM_Peer_strerror_r_Unknown": "glibc strerror_r",
    "Peer_dgettext/repeated": "GNU gettext dgettext",
    "Peer_dgettext/all_codes": "GNU gettext dgettext",
    "BM_Peer_swprintf_WideFormat": "glibc vswprintf + UTF-16",
    "BM_Peer_swprintf_CodeMessage": "glibc vswprintf + UTF-16",
    "BM_Peer_mbstowcs_swprintf_NarrowFormat": "glibc mbstowcs + vswprintf + UTF-16",
    "BM_Peer_Spdlog_NestedThreeRows": "spdlog, 3 rows",
    "BM_Peer_Spdlog_NestedTwoRows": "spdlog, 2 rows",
    "BM_Peer_Spdlog_OneRow": "spdlog, 1 row",
    "BM_Peer_Spdlog_IdStartEnd": "spdlog + map",
    "BM_Peer_Spdlog_Report50Rows": "spdlog, file + stderr",
    "BM_PlainStack_ReportAndReadBack/1": "mutex + vector<u16string>",
    "BM_PlainStack_ReportAndReadBack/10": "mutex + vector<u16string>",
}

BEGIN = "<!-- bench-table:begin -->"
END = "<!-- bench-table:end -->"


def run(build, program, repetitions):
    name, _, language = program.partition(":")
    exe = pathlib.Path(build) / "bench" / f"{name}_bench"
    env = dict(os.environ)
    if language:  # the messages program times one language per process
        env.update(LC_ALL={"de": "de_DE.UTF-8", "zh_CN": "zh_CN.UTF-8"}[language],
                   LANGUAGE=language)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        done = subprocess.run([str(exe), f"--benchmark_repetitions={repetitions}",
                               "--benchmark_report_aggregates_only=true",
                               f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
        if done.returncode != 0:
            sys.exit(f"{exe.name} failed:\n{done.stderr}")
        data = json.load(open(out.name))
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            times[b["run_name"]] = b["cpu_time"] * unit
    return times


def fmt(ns):
    return f"{ns / 1000:.2f} µs" if ns >= 10000 else f"{ns:.1f} ns"


def table(build, repetitions):
    results = {}
    for program in dict.fromkeys(p for p, *_ in PAIRS):
        results[program] = run(build, program, repetitions)
    rows = ["| Path | Ours | Peer | Peer time | Peer / ours |", "|---|---:|---|---:|---:|"]
    for program, ours, peer, what in PAIRS:
        a, b = results[program][ours], results[program][peer]
        rows.append(f"| {what} | {fmt(a)} | {PEERS[peer]} | {fmt(b)} | {b / a:.2f} |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--update")
    args = parser.parse_args()
    text = table(args.build, args.repetitions)
    print(text)
    if args.update:
        readme = pathlib.Path(args.update).read_text()
        start, end = readme.index(BEGIN) + len(BEGIN), readme.index(END)
        pathlib.Path(args.update).write_text(readme[:start] + "\n" + text + "\n" + readme[end:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
