#!/usr/bin/env bash
# Runs a Windows test program under Wine on a virtual X server of its own: Wine makes no
# window without a display, and its desktop process keeps the display it first found, so
# Wine's processes in the prefix are ended before and after.
#
#   with-display.sh PROGRAM.exe [ARGUMENTS...]        (WINEPREFIX set to a ready prefix)
set -uo pipefail
# shellcheck source=../support/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual-display.sh"

: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix made with wineboot -i}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-display.XXXXXX")

cleanup() {
    wineserver -k 2>/dev/null || true
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
start_virtual_display "$work" || exit 1
wine "$@"
