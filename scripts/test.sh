#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite:
#   1. the release build (warnings are errors) under CTest;
#   2. the same suite built with AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the same suite built with ThreadSanitizer (tests labelled no-tsan left out);
#   4. each fuzz target for 10 seconds (scripts/fuzz.sh);
#   5. the 32-bit Windows build (MinGW-w64) and its suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --windows

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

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

# The Windows DLL, ErrorStack.dll and the test programs, cross-built and run
# under Wine in a prefix of the build folder (tests/windows/).
echo "=== windows: build"
cmake --preset windows >/dev/null
cmake --build --preset windows
echo "=== windows: test (under Wine)"
ctest --preset windows
