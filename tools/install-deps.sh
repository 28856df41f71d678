#!/usr/bin/env bash
# Installs from Debian's packages what building and testing needs (tools/debian-packages.txt).
# Root runs it as it is; a user needs sudo, which it calls itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/install-packages.sh" "$here/debian-packages.txt"
