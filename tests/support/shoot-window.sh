#!/usr/bin/env bash
# Takes pictures of the real window as the README shows it: the program started on a virtual
# X server of its own with a window manager, ready to mark a map whose compile left a trace
# beside it and saying that the map leaks, the pointer away from the window so that no text
# button is lit. The text caret
# blinks, so SHOTS pictures are taken 150 ms apart: a dozen span a whole blink. Starts its own
# Xvfb and openbox and stops them, and the program, by PID. Prints the window's "WIDTH HEIGHT".
# Usage: shoot-window.sh path/to/voidpin OUT_FOLDER [SHOTS]   (OUT_FOLDER/shot-N.png, N from 1)
set -euo pipefail
# shellcheck source=virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"

voidpin=$(realpath "${1:?usage: shoot-window.sh path/to/voidpin OUT_FOLDER [SHOTS]}")
out=${2:?usage: shoot-window.sh path/to/voidpin OUT_FOLDER [SHOTS]}
shots=${3:-1}
[ -x "$voidpin" ] || { echo "shoot-window: no program at $voidpin" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-shots.XXXXXX")
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

# An X server that a busy machine keeps from starting is given two more chances.
for attempt in 1 2 3; do
    start_virtual_display "$work" && break
    stop_virtual_display
    if [ "$attempt" = 3 ]; then exit 1; fi
    sleep 1
done
mkdir -m 700 "$work/runtime" "$work/maps"
export XDG_RUNTIME_DIR="$work/runtime"
# A room with a light, its north wall missing: the window says the map leaks. The compile's
# trace is written after the map, so it is the trace of the map as saved.
{
    printf '{\n"classname" "worldspawn"\n'
    while read -r x1 y1 z1 x2 y2 z2; do
        printf '{\n'
        printf '( %s %s %s ) ( %s %s %s ) ( %s %s %s ) WALL 0 0 0 1 1\n' \
            "$x1" "$y1" "$z1" "$x1" "$y2" "$z1" "$x1" "$y1" "$z2" \
            "$x2" "$y1" "$z1" "$x2" "$y1" "$z2" "$x2" "$y2" "$z1" \
            "$x1" "$y1" "$z1" "$x1" "$y1" "$z2" "$x2" "$y1" "$z1" \
            "$x1" "$y2" "$z1" "$x2" "$y2" "$z1" "$x1" "$y2" "$z2" \
            "$x1" "$y1" "$z1" "$x2" "$y1" "$z1" "$x1" "$y2" "$z1" \
            "$x1" "$y1" "$z2" "$x1" "$y2" "$z2" "$x2" "$y1" "$z2"
        printf '}\n'
    done <<'WALLS'
-16 -16 -16 272 272 0
-16 -16 128 272 272 144
-16 0 0 0 256 128
-16 -16 0 272 0 128
256 0 0 272 256 128
WALLS
    printf '}\n{\n"classname" "light"\n"origin" "128 128 64"\n}\n'
} >"$work/maps/e1m1.map"
printf '128.000000 128.000000 64.000000\n128.000000 300.000000 64.000000\n' >"$work/maps/e1m1.lin"

(cd "$work/maps" && exec "$voidpin" e1m1.map) >"$work/voidpin.log" 2>&1 &
app_pid=$!
title='^Voidpin [0-9.]+[A-Z]*$'
# A window that shows ends the wait at once; a machine loaded by another build may need many
# times what a quiet one does.
patience=${VOIDPIN_TEST_PATIENCE:-8}
for _ in $(seq $((150 * patience))); do
    xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && break
    sleep 0.1
done
window=$(xdotool search --onlyvisible --name "$title" | head -n1) || true
if [ -z "$window" ]; then
    echo "shoot-window: the window did not appear within $((15 * patience)) s: $(cat "$work/voidpin.log")" >&2
    exit 1
fi

# Then time to paint.
xdotool mousemove 900 700
sleep 1
read -r left top width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
mkdir -p "$out"
for shot in $(seq "$shots"); do
    # A key that moves nothing (the caret is at the end of the text already) shows the caret
    # and starts its blink again: the picture is taken with the caret drawn.
    xdotool key End
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage -strip \
        "$out/shot-$shot.png"
    sleep 0.15
done
echo "$width $height"
