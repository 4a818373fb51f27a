#!/bin/sh
# Runs a Windows program under Wine for CTest (the cross-compiling emulator).
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
# The wine server of PREFIX is started by the suite's setup fixture; a program
# that does not end in time is killed.
PREFIX=$1
. "$(dirname "$0")/wine-env.sh"
shift
exec timeout -k 5 "${ZEB_WINE_TIMEOUT:-240}" "$ZEB_WINE" "$@"
