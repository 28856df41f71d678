#!/usr/bin/env bash
# Installs from Debian's packages the MinGW-w64 cross compilers and Wine (32- and 64-bit).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(grep -v '^#' "$here/debian-packages-windows.txt" | tr '\n' ' ')
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $packages
