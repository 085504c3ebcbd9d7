#!/usr/bin/env bash
# The README's picture of the window against the window this build makes: the program is
# started as scripts/window-picture.sh starts it, its pixels are taken again, and the picture
# must be the same size and the same, pixel for pixel, as one of those shots (its size, its
# buttons and every caption). A change to the window that leaves the picture as it was fails
# here; make it again with bash scripts/window-picture.sh.
# Usage: window-picture-check.sh path/to/voidpin PICTURE
set -euo pipefail
support=$(dirname "${BASH_SOURCE[0]}")/../../support

voidpin=${1:?usage: window-picture-check.sh path/to/voidpin PICTURE}
picture=${2:?usage: window-picture-check.sh path/to/voidpin PICTURE}
for tool in Xvfb openbox xdotool xwininfo import convert compare identify; do
    command -v "$tool" >/dev/null || {
        echo "window-picture-check: $tool is missing: run scripts/install-deps.sh" >&2
        exit 1
    }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-picture-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A few shots, in case one catches the window while it is still painting.
shots=3
window_size=$(bash "$support/shoot-window.sh" "$voidpin" "$work" "$shots")
read -r width height <<<"$window_size"

size=$(identify -format '%wx%h' "$picture")
if [ "$size" != "${width}x${height}" ]; then
    echo "FAILED $picture is $size, the window is ${width}x${height}:" \
        "make it again with bash scripts/window-picture.sh" >&2
    exit 1
fi

# Colour noise below 10% aside, every pixel counts: a moved, added or relabelled button
# changes hundreds.
fewest=""
for shot in $(seq "$shots"); do
    differing=$(compare -metric AE -fuzz 10% "$picture" "$work/shot-$shot.png" null: 2>&1 || true)
    if [ "$differing" = 0 ]; then
        echo "ok     $picture is the window, ${width}x${height}, pixel for pixel"
        exit 0
    fi
    if [ -z "$fewest" ] || ((differing < fewest)); then fewest=$differing closest=$shot; fi
done
# Where they differ, as the box round the differing pixels.
region=$(compare -fuzz 10% "$picture" "$work/shot-$closest.png" -compose Src \
    -highlight-color white -lowlight-color black png:- 2>/dev/null |
    convert png:- -format '%@' info: 2>/dev/null || true)
kept=${TMPDIR:-/tmp}/voidpin-window-now.png
cp "$work/shot-$closest.png" "$kept"
echo "FAILED $picture differs from the window in $fewest pixels (within $region);" \
    "the window as it is now: $kept; make the picture again with" \
    "bash scripts/window-picture.sh" >&2
exit 1
