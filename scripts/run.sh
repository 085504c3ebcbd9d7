#!/usr/bin/env bash
# Builds Voidpin and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)" --target voidpin-mark

if [ ! -x build/bin/voidpin ] && ! cmake --build --preset dev -j"$(nproc)" --target voidpin 2>/dev/null; then
    # No window in this build yet: show what the command line offers.
    exec build/bin/voidpin-mark --help
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "voidpin: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "voidpin: for compile scripts use build/bin/voidpin-mark." >&2
    exit 1
fi
exec build/bin/voidpin
