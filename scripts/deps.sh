#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian 12, as root).
# Usage: scripts/deps.sh [--windows]
#   --windows: also the MinGW-w64 cross compilers and Wine (32-bit and
#              64-bit), for the Windows DLLs and their test suites.
set -euo pipefail

packages=(cmake ninja-build g++ python3 googletest libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev gettext)
# System state: sd-bus, and the private bus and mock services of its tests.
packages+=(libsystemd-dev python3-dbusmock dbus)
packages+=(clang libclang-rt-14-dev) # the fuzz targets (libFuzzer)
packages+=(chromium) # the timeline page opened headless by its test
windows_packages=(mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386)

windows=0
if [ "${1:-}" = --windows ]; then
  windows=1
  # wine32 is an i386 package.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "deps: adding the i386 architecture"
    dpkg --add-architecture i386
  fi
fi

missing() {
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || echo "$p"
  done
}
export DEBIAN_FRONTEND=noninteractive
updated=0
install() { # install [apt-get options...] -- packages...
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  (($#)) || return 0
  echo "deps: installing $*"
  ((updated)) || { apt-get update -qq; updated=1; }
  apt-get install -y -qq "${options[@]}" "$@" >/dev/null
}

mapfile -t need < <(missing "${packages[@]}")
install --no-install-recommends -- "${need[@]}"
if ((windows)); then
  # Wine as its packages recommend it: the recipe known to run the suite.
  mapfile -t need < <(missing "${windows_packages[@]}")
  install -- "${need[@]}"
fi
