#!/bin/sh
# The wine server of the Windows test suite. Usage: wine-server.sh start|stop PREFIX
#   start: makes the prefix when it is missing and starts a persistent server;
#   stop:  stops the server.
# Wine's helper processes (the server, services.exe, ...) keep the standard
# streams that they inherit, and CTest waits until those are closed: every
# stream of every call here is redirected.
set -e
PREFIX=$2
. "$(dirname "$0")/wine-env.sh"
case "$1" in
start)
  mkdir -p "$WINEPREFIX"
  # (fails harmlessly when a server of this prefix is running already)
  timeout 60 wineserver -p </dev/null >/dev/null 2>&1 || true
  timeout 300 wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
  ;;
stop)
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop PREFIX" >&2
  exit 2
  ;;
esac
