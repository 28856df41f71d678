#!/usr/bin/env bash
# Starts the window program under a virtual X server with a window manager (openbox) and
# saves PNG pictures, title bars included, of the main window (empty, with names holding
# underscores and umlauts in the Result list, and with names that would pose as others), the
# filters dialog, the about dialog, the properties window of a name that is not UTF-8, the
# list of what a search could not read, the message of a size limit put back, the error box
# of a search, the two questions of Delete File and the Result list's context menu.
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR] [DPI]
#   (defaults: build/default, build/screenshots, 96; the screen is 1280x900 at every dpi, and
#   the dpi reaches the program as the desktop's font dpi does)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
out=${2:-build/screenshots}
dpi=${3:-96}
mkdir -p "$out"
# The main window's title: the name and the major and minor numbers of the version.
title="Quillmoor Tessaly v$(sed -n 's/^project(.* VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x900x24 -dpi "$dpi" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
wm=
names=
posing=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$names" ] && rm -rf "$names"
  [ -n "$posing" ] && rm -rf "$posing"
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_FONT_DPI=$dpi
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Waits up to 10 s for a window on screen titled $1 and saves it as $2. Qt's hidden client
# leader window bears the application's name, so only windows that are shown count, and
# only the title is compared (the window class holds the application's name too).
capture() {
  local id= candidate
  for _ in $(seq 100); do
    # The title is the first quoted field of a line; the class names follow it.
    # (The title reaches awk through the environment: -v would read its backslashes as escapes.)
    for candidate in $(xwininfo -root -tree | TITLE=$1 awk -F'"' '$2 == ENVIRON["TITLE"] {split($1, w, " "); print w[1]}'); do
      if xwininfo -id "$candidate" | grep -q 'Map State: IsViewable'; then id=$candidate; break; fi
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then echo "no window titled $1" >&2; return 1; fi
  sleep 1  # let it paint
  import -frame -window "$id" "$2"
}

# Starts a program ($3 and on), saves its window titled $1 as $2, and stops it again.
shot() {
  local title=$1 file=$2
  shift 2
  "$@" &
  program=$!
  capture "$title" "$file"
  kill "$program"; wait "$program" 2>/dev/null || true; program=
}

# The real program, for the main window.
shot "$title" "$out/main-window.png" "$build/ui/quillmoor-tessaly"

# The filters dialog, opened by the window driver as the Filters button would.
shot "Filters" "$out/filters-dialog.png" "$build/bench/tessaly-ui-driver" show-filters
shot "About" "$out/about-dialog.png" "$build/bench/tessaly-ui-driver" show-about

# Names whose underscores and umlauts the list's rows must show whole.
names=$(mktemp -d)
touch "$names/zero_inside.exe" "$names/$(printf '\303\234n\303\257c\303\266d\303\251.exe')" \
      "$names/low_line_and_more.exe"
shot "$title" "$out/main-window-names.png" \
  "$build/bench/tessaly-ui-driver" show-results "$names"

# Names that would pose as others, break their line or be read as markup: shown escaped and
# as written, in the list and the status line alike.
posing=$(mktemp -d)
touch "$posing/$(printf 'rtl\342\200\256txt.exe')" "$posing/$(printf 'new\nline.exe')" \
      "$posing/<b>bold.exe" "$posing/$(printf 'bad\377\376utf8.exe')"
shot "$title" "$out/main-window-posing-names.png" \
  "$build/bench/tessaly-ui-driver" show-results "$posing"

# A name that is not UTF-8 in the properties window, escaped, with the file's own size and
# times read through its bytes.
bytes_only=$(mktemp -d)
printf 'twelve bytes' >"$bytes_only/$(printf 'bad\377\376utf8.exe')"
shot "$(printf 'bad\\xFF\\xFEutf8.exe Properties')" "$out/properties-not-utf8.png" \
  "$build/bench/tessaly-ui-driver" show-entry-command Showfileproperties1 "$bytes_only"
rm -rf "$bytes_only"

# A search that could not read a folder: the list of what was not read, one click away. An
# ordinary user searches, so that a folder only root may read stays closed to it.
unreadable=$(mktemp -d)
chmod 0755 "$unreadable"
mkdir -p "$unreadable/open" "$unreadable/closed"
touch "$unreadable/open/seen.exe" "$unreadable/closed/hidden-from-user.exe"
chmod 0700 "$unreadable/closed"
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  shot "Not read in the last search" "$out/unreadable-list.png" \
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_RUNTIME_DIR= \
    "$build/bench/tessaly-ui-driver" show-unreadable "$unreadable"
else
  echo "note: no picture of the unreadable list: it needs root and setpriv to search as another user"
fi
rm -rf "$unreadable"

# The size field left at -7 when the filters dialog closes: put back, and the user told.
shot "Quillmoor Tessaly" "$out/size-message.png" "$build/bench/tessaly-ui-driver" show-size-message

# The error box of a search in a folder that does not exist, with its caption whole.
shot "Quillmoor Tessaly" "$out/message-box.png" "$build/bench/tessaly-ui-driver" show-message

# The two questions of Delete File, each with its whole text: the first as Delete File asks
# it of a listed file (nobody answers it; the program is stopped), the second as the program
# shows it for a file that the system protects.
shot "Quillmoor Tessaly" "$out/delete-question.png" \
  "$build/bench/tessaly-ui-driver" show-entry-command DeleteFile1 "$names"
shot "Quillmoor Tessaly" "$out/system-file-question.png" \
  "$build/bench/tessaly-ui-driver" show-system-file-question

# A delete the system refuses: an ordinary user deletes a file in a folder only root may
# change, answers Yes, and is told the system's reason.
refusing=$(mktemp -d)
chmod 0755 "$refusing"
touch "$refusing/kept-by-root.exe"
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  shot "Quillmoor Tessaly" "$out/delete-failed.png" \
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XDG_RUNTIME_DIR= \
    "$build/bench/tessaly-ui-driver" show-delete-failure "$refusing"
else
  echo "note: no picture of a refused delete: it needs root and setpriv to delete as another user"
fi
rm -rf "$refusing"

# The context menu is a window of its own; the whole screen shows it over the list.
"$build/bench/tessaly-ui-driver" show-menu "$PWD/resources" &
program=$!
capture "$title" "$out/main-window-with-results.png"
sleep 1
import -window root -crop 900x700+150+80 "$out/context-menu.png"
echo "screenshots in $out"
