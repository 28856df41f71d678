#!/usr/bin/env bash
# Starts the window program under a virtual X server with a window manager (openbox) and
# saves PNG pictures, title bars included, of the main window (empty, and with names holding
# underscores and umlauts in the Result list), the filters dialog, the about dialog, a
# message box and the Result list's context menu.
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/default, build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
out=${2:-build/screenshots}
mkdir -p "$out"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
wm=
names=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$names" ] && rm -rf "$names"
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Waits up to 10 s for a window titled $1 and saves it as $2.
capture() {
  local id=
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | awk -v title="\"$1\"" 'index($0, title) && !id {id = $1} END {print id}')
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then echo "no window titled $1" >&2; return 1; fi
  sleep 1  # let it paint
  import -frame -window "$id" "$2"
}

# The real program, for the main window.
"$build/ui/quillmoor-tessaly" &
program=$!
capture "Quillmoor Tessaly v1.1" "$out/main-window.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=

# The filters dialog, opened by the window driver as the Filters button would.
"$build/bench/tessaly-ui-driver" show-filters &
program=$!
capture "Filters" "$out/filters-dialog.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=

"$build/bench/tessaly-ui-driver" show-about &
program=$!
capture "About" "$out/about-dialog.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=

# Names whose underscores and umlauts the list's rows must show whole.
names=$(mktemp -d)
touch "$names/zero_inside.exe" "$names/$(printf '\303\234n\303\257c\303\266d\303\251.exe')" \
      "$names/low_line_and_more.exe"
"$build/bench/tessaly-ui-driver" show-results "$names" &
program=$!
sleep 1
capture "Quillmoor Tessaly v1.1" "$out/main-window-names.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=

# The error box of a search in a folder that does not exist, with its caption whole.
"$build/bench/tessaly-ui-driver" show-message &
program=$!
capture "Quillmoor Tessaly" "$out/message-box.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=

# The context menu is a window of its own; the whole screen shows it over the list.
"$build/bench/tessaly-ui-driver" show-menu "$PWD/resources" &
program=$!
capture "Quillmoor Tessaly v1.1" "$out/main-window-with-results.png"
sleep 1
import -window root -crop 900x700+150+80 "$out/context-menu.png"
echo "screenshots in $out"
