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
# Many files a call, a call for each processor: starting the formatter costs more than its work.
# Each file that differs is named in the formatter's complaints ("FILE:LINE:COLUMN: error: ...").
status=0
complaints=$(printf '%s\0' "${sources[@]}" |
  xargs -0 -n 64 -P "$(nproc)" "$formatter" --dry-run --Werror 2>&1 >/dev/null) || status=$?
mapfile -t differing < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$complaints" | cut -d: -f1 | sort -u)
if ((status != 0 && ${#differing[@]} == 0)); then
  # The formatter failed for some other reason: its own words say why.
  echo "check-format: $formatter failed (exit $status):" >&2
  printf '%s\n' "$complaints" >&2
  exit 1
fi
if ((${#differing[@]})); then
  echo "check-format: ${#differing[@]} file(s) differ from .clang-format; tools/check-format.sh --fix formats them:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} files follow .clang-format"
