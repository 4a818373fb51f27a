#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian 12, as root).
# Usage: scripts/deps.sh [--windows]
set -euo pipefail

packages=(cmake ninja-build g++ python3 googletest libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev gettext)
# System state: sd-bus, and the private bus and mock services of its tests.
packages+=(libsystemd-dev python3-dbusmock dbus)
packages+=(clang libclang-rt-14-dev) # the fuzz targets (libFuzzer)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
