#!/usr/bin/env bash
# Builds the engine, the command line and the engine's tests for Windows 32-bit and 64-bit,
# runs the tests under Wine in a fresh prefix inside the build folder, and checks that the
# command line under Wine finds what the Linux build finds. Prints the seconds of each part.
#   tools/windows-test-run.sh [LINUX_CLI]   (LINUX_CLI: the Linux build's quillmoor-tessaly-cli)
#
# The 64-bit programs go through Wine's 64-bit loader by name everywhere. The 32-bit ones run
# only where a tiny 32-bit program built here does run under Wine: a kernel without 32-bit
# support cannot start Wine's 32-bit loader at all. There the 32-bit engine and command line
# are still built, but not the tests that could not run.
set -eEuo pipefail
trap 'echo "ci: FAILED (exit $?) at tools/windows-test-run.sh:$LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
linux_cli=${1:-build/default/cli/quillmoor-tessaly-cli}

# Wine's 64-bit loader: Debian keeps it beside the 32-bit one; newer Wine has one `wine` for both.
wine64=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine64=$candidate; break; fi
done
if [ -z "$wine64" ]; then
  echo "ci: no Wine found (tools/install-deps-windows.sh installs it)" >&2
  exit 1
fi

export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
rm -rf "$WINEPREFIX"
mkdir -p build
"$wine64" wineboot -i
echo "ci: Wine prefix made in $((SECONDS - start)) s"

# Decides by trying: a static 32-bit program that prints one line.
probe_dir=build/wine-probe
mkdir -p "$probe_dir"
printf '#include <stdio.h>\nint main(void) { puts("32-bit program ran"); return 0; }\n' \
  > "$probe_dir/probe.c"
i686-w64-mingw32-gcc-posix -static -o "$probe_dir/probe.exe" "$probe_dir/probe.c"
run_x86=no
if probe_output=$(wine "$probe_dir/probe.exe" 2>&1) && [[ $probe_output == *"32-bit program ran"* ]]; then
  run_x86=yes
fi

for preset in windows-x86 windows-x64; do
  start=$SECONDS
  cmake --preset "$preset"
  if [ "$preset" = windows-x86 ] && [ "$run_x86" = no ]; then
    cmake --build --preset "$preset" --target quillmoor-tessaly-cli
  else
    cmake --build --preset "$preset"
  fi
  echo "ci: $preset built in $((SECONDS - start)) s"
  if [ "$preset" = windows-x86 ]; then
    if [ "$run_x86" = no ]; then
      echo "ci: windows-x86 tests neither built nor run: this machine cannot run 32-bit programs"
      echo "ci:   (the 32-bit probe under Wine said: $(tail -n 1 <<<"$probe_output"))"
      continue
    fi
    loader=wine
  else
    loader=$wine64
  fi
  start=$SECONDS
  # The signature tests read fixtures signed here; without the tools they skip with a message.
  rm -rf "build/$preset/signature-fixtures"
  tests/fixtures/make-signature-fixtures.sh "build/$preset/signature-fixtures" ||
    echo "ci: no signed fixtures for the $preset tests; their signature tests skip"
  ctest --preset "$preset"
  echo "ci: $preset tests ran under Wine in $((SECONDS - start)) s"
  start=$SECONDS
  tools/compare-cli-with-wine.sh "$linux_cli" "build/$preset/cli/quillmoor-tessaly-cli.exe" "$loader"
  echo "ci: $preset command line compared with Linux in $((SECONDS - start)) s"
  start=$SECONDS
  tools/windows-walk-limits.sh "build/$preset/cli/quillmoor-tessaly-cli.exe" "$loader"
  echo "ci: $preset walk limits checked under Wine in $((SECONDS - start)) s"
done
wineserver -k || true
