#!/usr/bin/env bash
# The Windows command line under Wine where Windows sets the walk its limits: a path longer
# than the classic 260 characters, and file systems mounted in folders of the searched tree
# (which Wine shows as reparse points, all with the same volume serial). Each must list every
# file of its tree.
#   tools/windows-walk-limits.sh WINDOWS_CLI_EXE [WINE_LOADER]
set -euo pipefail
windows_cli=$1
wine_loader=${2:-wine}
export WINEDEBUG=${WINEDEBUG:--all}

tree=$(mktemp -d)
mounted=()
cleanup() {
  for mount_point in "${mounted[@]}"; do umount "$mount_point" 2>/dev/null || true; done
  rm -rf "$tree"
}
trap cleanup EXIT

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# Lists `folder` with the Windows command line, as "/"-separated Linux paths, one a line, sorted.
windows_list() {
  "$wine_loader" "$windows_cli" --quiet --mask '*' "$(windows_path "$1")" |
    tr -d '\r' | tr '\\' '/' | sed -e 's#^Z:##' | LC_ALL=C sort
}

status=0
check() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" = "$actual" ]; then
    echo "walk limits: $what: every file listed"
  else
    echo "walk limits: $what: the lists differ"
    diff <(echo "$expected") <(echo "$actual") || true
    status=1
  fi
}

# A file whose full path is well over 300 characters.
long="$tree/long"
deep="$long"
for level in 1 2 3 4; do deep="$deep/$(printf 'level%d-%075d' "$level" 0)"; done
mkdir -p "$deep"
printf 'far down' > "$deep/far.exe"
printf 'near' > "$long/near.exe"
[ "$(printf '%s' "$deep/far.exe" | wc -c)" -gt 300 ]
check "a path of $(printf '%s' "$deep/far.exe" | wc -c) characters" \
  "$(printf '%s\n' "$deep/far.exe" "$long/near.exe" | LC_ALL=C sort)" "$(windows_list "$long/")"

# Two file systems mounted side by side below the searched folder.
mounts="$tree/mounts"
mkdir -p "$mounts/first" "$mounts/second"
if mount -t tmpfs -o size=1m tessaly-first "$mounts/first" 2>/dev/null &&
  mounted+=("$mounts/first") &&
  mount -t tmpfs -o size=1m tessaly-second "$mounts/second" 2>/dev/null; then
  mounted+=("$mounts/second")
  printf 'one' > "$mounts/first/one.exe"
  printf 'two' > "$mounts/second/two.exe"
  printf 'top' > "$mounts/top.exe"
  check "two file systems mounted in the tree" \
    "$(printf '%s\n' "$mounts/first/one.exe" "$mounts/second/two.exe" "$mounts/top.exe" |
      LC_ALL=C sort)" "$(windows_list "$mounts/")"
else
  echo "walk limits: mounted file systems skipped: this machine lets the test mount no tmpfs"
fi
exit $status
