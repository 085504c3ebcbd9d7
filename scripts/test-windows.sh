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
small_disk="$prefix.disk"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    if mountpoint -q "$small_disk"; then umount "$small_disk" || true; fi
    rmdir "$small_disk" 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# No display here: Wine says so while it sets the prefix up, which is expected.
if ! wineboot -i >"$prefix.log" 2>&1; then
    cat "$prefix.log" >&2
    rm -f "$prefix.log"
    exit 1
fi
rm -f "$prefix.log"
# Let the set-up's own processes finish: programs started meanwhile may fail to start.
wineserver -w
# One Wine session for the whole run, started here and ended by cleanup. Otherwise the first
# test programs, started several at once, start the session themselves: its start-up races
# with them, and the session's own programs hold on to the output of the one that started it
# for seconds, which the test listing takes for a program that hangs.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

# A disk too small for the maps that a test fills it with: mounting it needs root.
mkdir "$small_disk"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$small_disk"; then
    export VOIDPIN_SMALL_DISK="$small_disk"
else
    echo "Not root: the full-disk test under Wine is skipped"
fi

# One test program at a time: Wine starting several processes at once in a young session
# now and then fails one start (error 1359) or drops a click on the window under test. Even
# one at a time a start fails now and then, in well under a second with no output of the
# test's own: a failed test gets one more run, which a real failure fails again.
ctest --preset win64 --repeat until-pass:2
