#!/usr/bin/env bash
# Installs from Debian's packages the MinGW-w64 cross compilers and Wine (32- and 64-bit),
# adding the i386 architecture that 32-bit Wine needs. Root runs it as it is; a user needs
# sudo, which it calls itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/install-packages.sh" "$here/debian-packages-windows.txt"
