#!/usr/bin/env bash
# Regenerates tests/data/wide_format_expected_win32.txt and _win64.txt and
# narrow_format_expected_win32.txt and _win64.txt: the cases of
# tests/data/wide_format_cases.inc and narrow_format_cases.inc formatted by
# the Windows runtime (msvcrt's _vscwprintf/_vsnwprintf and _vsnprintf),
# built with MinGW and run under Wine. Then checks, against the same runtime,
# that the library's directive scanner refuses every %n form the runtime
# would write through (write_through_check.cpp; WRITE_THROUGH_DEPTH=4 for the
# long run).
# Needs MinGW-w64 and Wine: dpkg --add-architecture i386 && apt-get update &&
#   apt-get install -y mingw-w64 wine wine64 wine32:i386
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
timeout 300 wineboot -i >/dev/null 2>&1 </dev/null

for target in i686:win32 x86_64:win64; do
  arch="${target%%:*}" name="${target##*:}"
  # -D__USE_MINGW_ANSI_STDIO=0: msvcrt formats, not MinGW's own printf.
  "$arch-w64-mingw32-g++" -std=c++20 -O1 -Wall -Wextra -D__USE_MINGW_ANSI_STDIO=0 \
    -static -static-libgcc -static-libstdc++ \
    -I"$root/Utilities/Src/ZEBError/include" -I"$root/tests/data" \
    "$root/tools/wide_format_cases/wide_format_cases.cpp" -o "$work/cases_$name.exe"
  timeout 120 wine "$work/cases_$name.exe" "Z:${work//\//\\}\\wide_$name.txt" \
    "Z:${work//\//\\}\\narrow_$name.txt" </dev/null
  for width in wide narrow; do
    out="$root/tests/data/${width}_format_expected_$name.txt"
    { echo "# tests/data/${width}_format_cases.inc as msvcrt formats it ($name; tools/wide_format_cases)"
      cat "$work/${width}_$name.txt"; } >"$out"
    echo "wrote tests/data/${width}_format_expected_$name.txt ($(grep -vc '^#' "$out") cases)"
  done
  # The scanner refuses every %n form that the runtime would write through
  # (the 32-bit runtime: a '*' there reads a small target address as width).
  if [ "$name" = win32 ]; then
    "$arch-w64-mingw32-g++" -std=c++20 -O1 -Wall -Wextra -Wno-format -D__USE_MINGW_ANSI_STDIO=0 \
      -static -static-libgcc -static-libstdc++ -I"$root/Utilities/Src/ZEBError" \
      "$root/tools/wide_format_cases/write_through_check.cpp" -o "$work/write_through.exe"
    timeout 600 wine "$work/write_through.exe" "${WRITE_THROUGH_DEPTH:-3}" </dev/null | tr -d '\r'
  fi
done
