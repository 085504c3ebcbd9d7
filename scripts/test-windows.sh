#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 (build-win64) and runs their tests under
# Wine, in a Wine prefix made for this run and removed after it.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== Windows build (build-win64), tests under Wine"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$jobs"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-wine.XXXXXX")
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# No display here: Wine says so while it sets the prefix up, which is expected.
if ! wineboot -i >"$prefix.log" 2>&1; then
    cat "$prefix.log" >&2
    rm -f "$prefix.log"
# Let the set-up's own processes finish: programs started meanwhile may fail to start.
wineserver -w
    exit 1
fi
rm -f "$prefix.log"
# Let the set-up's own processes finish: programs started meanwhile may fail to start.
wineserver -w
# Keep one server and its services up for the whole run: the first program of a prefix
# starts them, and on a busy machine that alone can outlast the five seconds CTest gives a
# test program to list its tests.
wineserver -p
wine cmd /c exit >/dev/null 2>&1

ctest --preset win64 -j"$jobs"
