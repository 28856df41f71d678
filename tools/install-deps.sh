#!/usr/bin/env bash
# Installs from Debian's packages everything the build and the tests need, or what the
# package lists given as arguments name.
#   tools/install-deps.sh [LIST...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/debian-packages.txt"
packages=$(grep -hv '^#' "$@" | tr '\n' ' ')
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $packages
