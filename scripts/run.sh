#!/usr/bin/env bash
# Builds zeberr (the `release` preset, as it is) and runs it. Usage:
#   scripts/run.sh [ARGS...]
# With no arguments it shows an example code: its name and its message in
# each of the twelve languages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zeberr >/dev/null
if (($# == 0)); then
  set -- --lang all 0xC201001B
fi
exec build/release/Utilities/Src/zeberr/zeberr "$@"
