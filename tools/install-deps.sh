#!/usr/bin/env bash
# Installs from Debian's packages what building and testing needs (tools/debian-packages.txt),
# or what the package lists given as arguments name. Root runs it as it is; a user needs
# sudo, which it calls itself.
#   tools/install-deps.sh [LIST...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/debian-packages.txt"
exec "$here/install-packages.sh" "$@"
