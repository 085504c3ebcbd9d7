#!/usr/bin/env bash
# Makes the README's picture of the window, docs/window.png, from the real program: builds
# it, starts it on a virtual X server with a window manager, ready to mark a map whose
# compile left a trace beside it, and takes the window's pixels (tests/support/shoot-window.sh).
# The test command checks the picture against the window the build makes
# (tests/ui/e2e/window-picture-check.sh): run this after changing the window.
# Usage: window-picture.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."

output=${1:-docs/window.png}

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)" --target voidpin

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-picture.XXXXXX")
trap 'rm -rf "$work"' EXIT
size=$(bash tests/support/shoot-window.sh build/bin/voidpin "$work")
read -r width height <<<"$size"
mkdir -p "$(dirname "$output")"
cp "$work/shot-1.png" "$output"
echo "window-picture: $output (${width} x ${height})"
