#!/usr/bin/env bash
# Builds (as needed) and runs zeberr. Usage: scripts/run.sh [ARGS...]
# With no arguments it looks up an example code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release -DZEB_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release --target zeberr >/dev/null
if (($# == 0)); then
  set -- 0xC201001B
fi
exec build/release/Utilities/Src/zeberr/zeberr "$@"
