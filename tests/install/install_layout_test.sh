#!/usr/bin/env bash
# Installs into a temporary prefix and checks that the program folder is self-contained:
# the link on the PATH leads to a program whose own folder holds the licence and the change
# log, the desktop entry, icon, manual page and AppStream metadata are in place, the command
# line's manual page and shell completions are where those readers look, and the installed
# program starts.
#   install_layout_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

program=$(readlink -f "$prefix/bin/quillmoor-tessaly")
folder=$(dirname "$program")
for file in EULA.txt Eula.txt Changelog.txt; do
  [ -s "$folder/$file" ] || { echo "missing $file beside $program"; exit 1; }
done
[ -x "$prefix/bin/quillmoor-tessaly-cli" ] || { echo "no command line on the PATH"; exit 1; }
for file in share/man/man1/quillmoor-tessaly-cli.1 \
            share/bash-completion/completions/quillmoor-tessaly-cli \
            share/zsh/site-functions/_quillmoor-tessaly-cli \
            share/fish/vendor_completions.d/quillmoor-tessaly-cli.fish; do
  [ -s "$prefix/$file" ] || { echo "missing $file"; exit 1; }
done
grep -q '^Exec=.*quillmoor-tessaly' "$prefix/share/applications/quillmoor-tessaly.desktop" ||
  { echo "desktop entry does not start the program"; exit 1; }
[ -s "$prefix/share/icons/hicolor/scalable/apps/quillmoor-tessaly.svg" ] || { echo "no icon"; exit 1; }
[ -s "$prefix/share/man/man1/quillmoor-tessaly.1" ] || { echo "no manual page of the window program"; exit 1; }
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -s "${metainfo[0]}" ] || { echo "no AppStream metadata"; exit 1; }
grep -q '<launchable type="desktop-id">quillmoor-tessaly.desktop</launchable>' "${metainfo[0]}" ||
  { echo "the AppStream metadata does not name the desktop entry"; exit 1; }

# The program keeps running until it is closed: still alive after two seconds is a start.
status=0
XDG_RUNTIME_DIR=$prefix QT_QPA_PLATFORM=offscreen timeout 2 "$prefix/bin/quillmoor-tessaly" || status=$?
[ "$status" -eq 124 ] || { echo "the installed program ended by itself with status $status"; exit 1; }
echo "install layout ok"
