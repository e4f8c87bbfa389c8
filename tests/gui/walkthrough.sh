#!/bin/bash
# A new user's first figure, under a real X server (run inside xvfb-run): start velk, load the
# example with Ctrl+O, run the toolbar's "Standard Similarity" and "UPGMA", open the tree
# viewer, export a PNG, close the viewer with Ctrl+W and quit with Ctrl+Q. Every step waits for
# the window it expects and leaves a screenshot in the work folder.
# Usage: walkthrough.sh VELK EXAMPLE WORKDIR
set -u
velk=$1 example=$2 work=$3
rm -rf "$work" && mkdir -p "$work/config" && cp "$example" "$work/example.txt" && cd "$work" || exit 1
export XDG_CONFIG_HOME=$work/config  # never the person's own settings
step=0
fail() { echo "FAILED at step $step: $*"; import -window root "$work/failed.png" 2>/dev/null; kill "$pid" 2>/dev/null; exit 1; }
shot() { step=$((step + 1)); import -window root "$work/step$step-$1.png" || fail "no screenshot"; }
# Waits for a visible window whose title matches $1; prints its id.
wait_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_file() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.2; done; return 1; }
# Presses key $1 until a window titled $2 shows (a busy machine may not have focused the window
# that takes the key yet); prints its id.
key_for_window() {
  local id
  for _ in 1 2 3 4 5; do
    xdotool key "$1"
    id=$(timeout 4 xdotool search --sync --onlyvisible --name "$2" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}

"$velk" & pid=$!
main=$(wait_window "^VELK - ") || true
[ -n "$main" ] || fail "the main window did not open"
sleep 1
xdotool mousemove --window "$main" 300 200 click 1
shot start

key_for_window ctrl+o '^Open$' >/dev/null || fail "Ctrl+O opened no file dialog"
sleep 1
xdotool type --delay 10 "$work/example.txt"
xdotool key Return
[ -n "$(wait_window '^File Parameter Selection$')" ] || fail "no File Parameter Selection"
shot parameters
xdotool key Return
for _ in $(seq 100); do
  title=$(xdotool getwindowname "$main")
  [ "${title%% - *}" = "example.txt" ] && break
  sleep 0.2
done
[ "${title%% - *}" = "example.txt" ] || fail "title is '$title'"
shot loaded

# The toolbar's buttons: Load, Save | View Data Matrix, Standard Similarity, UPGMA, ...
xdotool mousemove --window "$main" 126 38 click 1
wait_file analysis.txt || fail "Standard Similarity wrote no analysis file"
shot similarity
xdotool mousemove --window "$main" 159 38 click 1
wait_file outtree.ph || fail "UPGMA wrote no tree file"
shot upgma
xdotool mousemove --window "$main" 192 38 click 1
[ -n "$(wait_window '^View Tree File$')" ] || fail "no tree file dialog"
xdotool key Return
tree=$(wait_window '^Tree File - outtree.ph$')
[ -n "$tree" ] || fail "the tree viewer did not open"
sleep 1
shot tree

key_for_window alt+e '^Export Figure$' >/dev/null || fail "no export dialog"
shot export
xdotool key Return
sleep 1
[ -n "$(wait_window '^Export Figure As$')" ] || fail "no file dialog for the figure"
sleep 1
xdotool key ctrl+a
xdotool type --delay 10 "$work/tree.png"
xdotool key Return
wait_file tree.png || fail "no PNG written"
[ "$(head -c 4 tree.png | tail -c 3)" = "PNG" ] || fail "tree.png is not a PNG"
sleep 1
xdotool windowactivate "$tree" 2>/dev/null || xdotool mousemove --window "$tree" 400 300 click 1
xdotool key ctrl+w
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Tree File - ' >/dev/null || break
  sleep 0.2
done
xdotool search --onlyvisible --name '^Tree File - ' >/dev/null && fail "Ctrl+W left the tree viewer open"
shot closed

xdotool mousemove --window "$main" 300 200 click 1
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not quit"
wait "$pid"
echo "walkthrough: $step steps, screenshots in $work"
