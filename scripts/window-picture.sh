#!/usr/bin/env bash
# Makes the README's picture of the window, docs/window.png, from the real program: builds
# it, starts it on a virtual X server with a window manager, ready to mark a map whose
# compile left a trace beside it, and takes the window's pixels. Starts its own Xvfb and
# openbox and stops them, and the program, by PID.
# Usage: window-picture.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../tests/support/virtual-display.sh
source tests/support/virtual-display.sh

output=${1:-docs/window.png}
voidpin=$PWD/build/bin/voidpin

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)" --target voidpin

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-picture.XXXXXX")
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

start_virtual_display "$work"
mkdir -m 700 "$work/runtime" "$work/maps"
export XDG_RUNTIME_DIR="$work/runtime"
printf '{\n"classname" "worldspawn"\n}\n' >"$work/maps/e1m1.map"
printf '1024.000000 -512.500000 64.250000\n' >"$work/maps/e1m1.lin"

(cd "$work/maps" && exec "$voidpin" e1m1.map) >"$work/voidpin.log" 2>&1 &
app_pid=$!
title='^Voidpin [0-9.]+[A-Z]*$'
for _ in $(seq 150); do
    xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && break
    sleep 0.1
done
window=$(xdotool search --onlyvisible --name "$title" | head -n1) || true
if [ -z "$window" ]; then
    echo "window-picture: the window did not appear within 15 s: $(cat "$work/voidpin.log")" >&2
    exit 1
fi

# The pointer away from the window, so that no text button is lit; then time to paint.
xdotool mousemove 900 700
sleep 1
read -r left top width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
import -window root "$work/screen.png"
mkdir -p "$(dirname "$output")"
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage -strip "$output"
echo "window-picture: $output (${width} x ${height})"
