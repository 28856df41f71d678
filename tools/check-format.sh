#!/usr/bin/env bash
# Fails, naming each file, when a C or C++ source the repository tracks differs from
# .clang-format. Run it from anywhere; `tools/check-format.sh --fix` formats them instead.
# The version is pinned to the one Debian 12 ships, since each version lays code out a
# little differently.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed (package clang-format-14)" >&2
  exit 1
fi
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  "$formatter" -i "${sources[@]}"
  exit 0
fi
differing=()
for file in "${sources[@]}"; do
  if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then differing+=("$file"); fi
done
if ((${#differing[@]})); then
  echo "check-format: ${#differing[@]} file(s) differ from .clang-format; tools/check-format.sh --fix formats them:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} files follow .clang-format"
