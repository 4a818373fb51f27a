#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite:
#   1. the release build (warnings are errors) under CTest;
#   2. the same suite built with AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the same suite built with ThreadSanitizer (tests labelled no-tsan left out);
#   4. each fuzz target for 10 seconds (scripts/fuzz.sh);
#   5. the 32-bit and the 64-bit Windows builds (MinGW-w64) and their suites
#      under 32-bit and 64-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --windows

# The sanitizer options live in the test presets (CMakePresets.json), so that
# `ctest --preset asan` on its own runs exactly as here.

for preset in release asan tsan; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "=== $preset: test"
  ctest --preset "$preset"
done

# Every fuzz target for a short while from its seed corpus (clang, libFuzzer).
echo "=== fuzz"
bash scripts/fuzz.sh 10

# The Windows DLLs, ErrorStack.dll and the test programs, cross-built for
# 32-bit and for 64-bit Windows and run under Wine, each in a prefix of its
# own build folder (tests/windows/).
for preset in windows windows64; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "=== $preset: test (under Wine)"
  ctest --preset "$preset"
done
