#!/usr/bin/env bash
# Builds the benchmarks (preset `bench`) and prints the table of bench/README.md
# from one run of all of them: every path beside its peer.
#   scripts/bench.sh [--repetitions N] [--update bench/README.md]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
python3 tools/bench_report.py build/bench "$@"
