#!/usr/bin/env bash
# Builds Voidpin and starts its window (build/bin/voidpin).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
# The tests' tools are scripts/test.sh's to install: without GoogleTest here, the build leaves
# the tests out (the test command turns them on again in the same build folder).
cmake --preset dev -DVOIDPIN_BUILD_TESTS=OFF >/dev/null
cmake --build --preset dev -j"$(nproc)" --target voidpin voidpin-mark

# The window needs an X display (on Wayland, XWayland's). Say so plainly rather than let the
# toolkit abort.
if [ -z "${DISPLAY:-}" ]; then
    echo "voidpin: no display to open the window on: DISPLAY is not set." >&2
    echo "voidpin: for compile scripts use build/bin/voidpin-mark (see README)." >&2
    exit 1
fi
if ! xdpyinfo >/dev/null 2>&1; then
    echo "voidpin: cannot reach the display $DISPLAY." >&2
    exit 1
fi
exec build/bin/voidpin
