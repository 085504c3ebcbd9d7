#!/usr/bin/env bash
# The manual's check step for J.A.C.K.'s expert compile, run under Wine's command shell as
# J.A.C.K. runs it on Windows: the parameters of its cmd.exe command from the manual (its one
# ```bat block), with $path and $file filled in and the path of voidpin-mark.exe made this
# build's, on a sealed and on a leaking map. J.A.C.K. goes on past the command only when the
# file it names under "Ensure file post-exists" is there afterwards: the check must leave
# e1m1.sealed for a sealed map only, even where an earlier run left one, and the point file
# for a leaking map.
# Usage: jack-recipe.sh VOIDPIN_MARK_EXE (run with Wine's WINEPREFIX set, as the Windows tests)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
manual=$here/../../docs/manual.md
exe=$(winepath -w "$1" 2>/dev/null)

work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-jack.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

parameters=$(sed -n '/^ *```bat$/,/^ *```$/p' "$manual" | sed '1d;$d' | sed 's/^ *//')
[[ $parameters == "/c "* ]] || { echo "no cmd.exe parameters (a bat block) in the manual" >&2; exit 1; }

run_check() { # run_check FIXTURE FOLDER -> the folder holds e1m1.map and what the step left
    mkdir -p "$2"
    cp "$here/$1" "$2/e1m1.map"
    local path line
    path=$(winepath -w "$2" 2>/dev/null)
    line=${parameters#/c }
    line=${line//C:\\Voidpin\\voidpin-mark.exe/"$exe"}
    line=${line//\$path/"$path"}
    line=${line//\$file/e1m1}
    # cmd /c reads the rest of its command line as a line of a batch file reads.
    printf '@echo off\r\n%s\r\n' "$line" >"$2/step.bat"
    wine cmd /c "$(winepath -w "$2/step.bat" 2>/dev/null)" >/dev/null 2>&1 </dev/null || true
}
points() { [ -f "$1" ] && [ "$(grep -cE '^-?[0-9.]+ -?[0-9.]+ -?[0-9.]+' "$1")" -ge 2 ]; }

run_check sealed.map "$work/sealed"
[ -f "$work/sealed/e1m1.sealed" ] && [ ! -e "$work/sealed/e1m1.pts" ] ||
    fail "sealed map: no e1m1.sealed, or a point file"

mkdir -p "$work/leaking"
touch "$work/leaking/e1m1.sealed" # an earlier compile's
run_check leaking.map "$work/leaking"
[ ! -e "$work/leaking/e1m1.sealed" ] || fail "leaking map: e1m1.sealed is there, the compile would go on"
points "$work/leaking/e1m1.pts" || fail "leaking map: no point file e1m1.pts"

if [ "$failures" -ne 0 ]; then
    echo "J.A.C.K. recipe: $failures failed" >&2
    exit 1
fi
echo "J.A.C.K. recipe: the check step stops a leaking map's compile and lets a sealed one on"
