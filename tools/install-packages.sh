#!/usr/bin/env bash
# Installs from Debian's packages everything named in the given lists (one package a line,
# "#" starts a comment). Runs apt-get as it is when run by root, else through sudo, so it
# works both in a bare container as root and on a desktop as a user.
#   tools/install-packages.sh LIST...
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 LIST..." >&2
  exit 2
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: installing packages needs root; run this as root or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi

packages=()
for list in "$@"; do
  while read -r package _; do
    [ -n "$package" ] && packages+=("$package")
  done < <(sed -e 's/#.*//' "$list")
done

export DEBIAN_FRONTEND=noninteractive
# 32-bit packages need their architecture known before the package lists are read.
if printf '%s\n' "${packages[@]}" | grep -q ':i386$' &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
# Other installs may hold the package database for a while on a shared machine.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${as_root[@]}" "${apt[@]}" update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq \
  --no-install-recommends "${packages[@]}"
