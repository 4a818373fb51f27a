#!/usr/bin/env bash
# Checks that every tracked C++ source and header is clang-formatted
# (.clang-format). Exits 77 (skipped) outside a git checkout or without
# clang-format. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: no clang-format or no git checkout; skipped"
  exit 77
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
