#!/usr/bin/env bash
# Builds the engine, the command line and the engine's tests for Windows 32-bit and 64-bit,
# runs the tests under Wine in a fresh prefix inside the build folder, and checks that the
# command line under Wine finds what the Linux build finds. Prints the seconds of each part.
#   tools/windows-test-run.sh [LINUX_CLI]   (LINUX_CLI: the Linux build's quillmoor-tessaly-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
linux_cli=${1:-build/default/cli/quillmoor-tessaly-cli}

export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
rm -rf "$WINEPREFIX"
mkdir -p build
wineboot -i >/dev/null 2>&1
echo "ci: Wine prefix made in $((SECONDS - start)) s"

for preset in windows-x86 windows-x64; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "ci: $preset built in $((SECONDS - start)) s"
  start=$SECONDS
  ctest --preset "$preset"
  echo "ci: $preset tests ran under Wine in $((SECONDS - start)) s"
  start=$SECONDS
  tools/compare-cli-with-wine.sh "$linux_cli" "build/$preset/cli/quillmoor-tessaly-cli.exe"
  echo "ci: $preset command line compared with Linux in $((SECONDS - start)) s"
done
wineserver -k || true
