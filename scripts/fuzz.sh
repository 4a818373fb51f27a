#!/usr/bin/env bash
# Builds the fuzz targets (clang, preset `fuzz`) and runs each one from its
# seed corpus in fuzz/corpus/<target>/ for SECONDS (default 10).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# New inputs go to build/fuzz/work/<target>/; the committed seeds stay as
# they are. A finding stops the run; its input is kept as
# build/fuzz/findings/<target>-crash-* (replay: build/fuzz/fuzz/<target>_fuzz FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

mkdir -p build/fuzz/findings
# The message lookup runs in the language of the process's locale: its time is
# shared among a process language without messages and three with them.
lookup_locales=(C.UTF-8 de_DE.UTF-8 zh_TW.UTF-8 he_IL.UTF-8)

run() { # target seconds [env...]
  local target=$1 time=$2
  shift 2
  local work=build/fuzz/work/$target log=build/fuzz/work/$target.log
  mkdir -p "$work"
  if ! env "$@" "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$time" -timeout=10 \
      -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
      "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target found a fault ($*); see build/fuzz/findings/" >&2
    return 1
  fi
  local runs coverage
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  printf 'fuzz: %-16s %3ss %9s runs  %-18s %s\n' "$target" "$time" "$runs" "$coverage" "$*"
}

for target in "${targets[@]}"; do
  if [ "$target" = message_lookup ]; then
    share=$(((seconds + ${#lookup_locales[@]} - 1) / ${#lookup_locales[@]}))
    for locale in "${lookup_locales[@]}"; do
      run "$target" "$share" LC_ALL="$locale"
    done
  else
    run "$target" "$seconds"
  fi
done
