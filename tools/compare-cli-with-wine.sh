#!/usr/bin/env bash
# Runs the Linux command line and the Windows one (under Wine) over the same small tree and
# fails unless both find the same files with the same candidates (names, digests, version
# strings, signers) for every search type the Linux build offers, and the same signature
# outcomes.
#   tools/compare-cli-with-wine.sh LINUX_CLI WINDOWS_CLI_EXE [WINE_LOADER]
# WINE_LOADER (default `wine`): the loader that fits the program, e.g. Wine's 64-bit one.
set -euo pipefail
linux_cli=$1
windows_cli=$2
wine_loader=${3:-wine}
export WINEDEBUG=${WINEDEBUG:--all}

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/sub/deeper" "$tree/été" "$tree/.hidden-folder"
printf 'first' > "$tree/a.exe"
printf 'second\n' > "$tree/sub/B.EXE"
: > "$tree/sub/empty.exe"
printf 'inner' > "$tree/été/naïve.exe"
printf 'not entered' > "$tree/.hidden-folder/inside.exe"
printf 'dot file' > "$tree/.dotted.exe"
# More than one 1 MiB piece, so the digests cross a piece boundary.
head -c 1572865 /dev/zero | tr '\0' 'q' > "$tree/sub/deeper/large.exe"
# Real program files with version information: the Windows build itself, and the fixture
# programs (odd key case, blank and padded values, a second language, a cut-off image).
cp "$windows_cli" "$tree/sub/program.exe"
mkdir -p "$tree/fixtures"
cp "$(dirname "$0")"/../tests/fixtures/version/*.exe "$tree/fixtures/"
# Signed, unsigned and damaged programs, where openssl and osslsigncode are at hand.
signer_types=()
if "$(dirname "$0")"/../tests/fixtures/make-signature-fixtures.sh "$tree/signed" >/dev/null; then
  signer_types=(signer "filename --signature unsigned,malformed,bad-digest,bad-signature,valid")
else
  echo "compare: no signed programs; the signer search and the outcomes are not compared"
fi

windows_root="Z:$(printf '%s' "$tree" | tr '/' '\\')"

# Paths relative to the tree with "/" separators, lines without CR, in one order: the two
# systems may enumerate a folder in different orders.
normalize() {
  tr -d '\r' | tr '\\' '/' | sed -e "s#Z:$tree/#<root>/#" -e "s#$tree/#<root>/#" | LC_ALL=C sort
}

status=0
for type in filename md5 sha1 publisher description "${signer_types[@]}"; do
  set +e
  # shellcheck disable=SC2086 # a type may carry its own options
  linux_out=$("$linux_cli" --quiet --candidate --mask '*' --type $type "$tree" 2>&1)
  linux_status=$?
  set -e
  if [ "$linux_status" -eq 2 ] && grep -q "not available" <<<"$linux_out"; then
    echo "compare: $type is not in this build, skipped"
    continue
  fi
  set +e
  # shellcheck disable=SC2086
  windows_out=$("$wine_loader" "$windows_cli" --quiet --candidate --mask '*' --type $type "$windows_root" 2>&1)
  windows_status=$?
  set -e
  a=$(normalize <<<"$linux_out")
  b=$(normalize <<<"$windows_out")
  if [ "$a" != "$b" ] || [ "$linux_status" != "$windows_status" ]; then
    echo "compare: $type differs (Linux exit $linux_status, Windows exit $windows_status)"
    diff <(echo "$a") <(echo "$b") || true
    status=1
  else
    echo "compare: $type: the same $(wc -l <<<"$a") lines"
  fi
done
exit $status
