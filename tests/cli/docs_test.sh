#!/usr/bin/env bash
# The manual page and the shell completions: each loads without errors in its reader, and
# each knows every long option that --help lists.
#   docs_test.sh man|bash|zsh|fish CLI SOURCE_DIR MANUAL_PAGE
# Exit 77 (a skip) with a message where the reader is not installed.
set -euo pipefail
what=$1 cli=$2 source=$3 page=$4
completions=$source/cli/completions

fail() { echo "FAIL: $*"; exit 1; }
need() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed"; exit 77; }; }

options=$("$cli" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
[ -n "$options" ] || fail "--help lists no options"
knows_every_option() {  # FILE: the option names as that file spells them, made plain
  local text
  text=$(sed -e 's/\\-/-/g' -e 's/-l \([a-z0-9-]*\)/--\1/g' "$1")
  for option in $options; do
    grep -qF -- "$option" <<<"$text" || fail "$1 lacks $option"
  done
}

case $what in
  man)
    need man
    knows_every_option "$page"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in SYNOPSIS OPTIONS "EXIT STATUS" "EXPORT LOG" "THE WALK"; do
      grep -q "^$section" <<<"$text" || fail "the rendered page has no $section"
    done
    ;;
  bash)
    file=$completions/quillmoor-tessaly-cli.bash
    knows_every_option "$file"
    # shellcheck disable=SC1090
    out=$(bash --norc --noprofile -c '
      source "$1" || exit 1
      complete -p quillmoor-tessaly-cli >/dev/null || exit 1
      complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillmoor_tessaly_cli; echo "${COMPREPLY[*]}"; }
      complete_words quillmoor-tessaly-cli --max
      complete_words quillmoor-tessaly-cli --type s
      complete_words quillmoor-tessaly-cli --type=de' _ "$file" 2>&1) || fail "bash: $out"
    [ "$out" = $'--max-size-mb --max-size --max-depth\nsha1 sha256 sha512 signer\ndescription' ] || fail "bash completes: $out"
    ;;
  zsh)
    need zsh
    file=$completions/_quillmoor-tessaly-cli
    knows_every_option "$file"
    out=$(zsh -f -c '
      fpath=("$1" $fpath)
      autoload -U compinit && compinit -u -D
      autoload +X _quillmoor-tessaly-cli || exit 1
      print -r -- $_comps[quillmoor-tessaly-cli]' _ "$completions" 2>&1) || fail "zsh: $out"
    [ "$out" = "_quillmoor-tessaly-cli" ] || fail "zsh loads: $out"
    ;;
  fish)
    need fish
    file=$completions/quillmoor-tessaly-cli.fish
    knows_every_option "$file"
    out=$(fish --no-config -c 'source $argv[1]; or exit 1
      complete -C"quillmoor-tessaly-cli --max"
      complete -C"quillmoor-tessaly-cli --type md"' "$file" 2>&1) || fail "fish: $out"
    grep -q '^--max-size-mb' <<<"$out" || fail "fish completes: $out"
    grep -q '^md5' <<<"$out" || fail "fish completes: $out"
    ;;
  *) fail "unknown check $what" ;;
esac
echo "$what ok"
