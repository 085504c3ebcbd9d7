#!/usr/bin/env bash
# Installs what Voidpin needs from Debian's packages. Quick when all of it is there already.
# Usage: install-deps.sh [run|test]
#   run   what building the programs and opening the window needs (scripts/run.sh): a designer
#         who wants the window waits for no test tool
#   test  that and every tool the tests use (scripts/test.sh, the packages); the default
set -euo pipefail

run_packages=(
    # build
    g++ make cmake qt6-base-dev
    # the window's font: a metric clone of Tahoma (a font package; it brings no Wine)
    fonts-wine
    # xdpyinfo: run.sh asks whether the display answers before it starts the window
    x11-utils
)
test_packages=(
    # the tests themselves
    libgtest-dev
    # tests: file faults, another user, extended attributes and ACLs, a display with a window
    # manager, pointer input, screenshots
    e2fsprogs util-linux mount time bc attr acl xvfb openbox xdotool imagemagick
    # the benches' maps and traces, kept as .tar.xz archives
    tar xz-utils
    # tests: files dropped on the window by an X drag-and-drop source; the clipboard read back
    python3 python3-xlib xclip
    # fuzzing the readers: clang with its libFuzzer and sanitizer runtimes
    clang libclang-rt-14-dev
    # the Windows build: mingw-w64 with POSIX threads, GoogleTest's sources to cross-build,
    # and Wine to run the result
    g++-mingw-w64-x86-64-posix googletest wine wine64
    # packages: the icon's sizes, the .deb's dependencies (dpkg-shlibdeps, file), and the
    # checks a user's system would make of them
    librsvg2-bin dpkg-dev file gzip unzip lintian desktop-file-utils appstream man-db
    groff-base bash-completion
)

case ${1:-test} in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi
# Another package manager at work (an update in the background, a second shell) holds apt's
# locks for a while. apt-get can wait for dpkg's lock itself (DPkg::Lock::Timeout, a few
# seconds at a time here, so that the wait is told), but gives up at once on the package lists'
# lock and the downloads' lock: so each command is tried again every few seconds while a lock
# is what stops it, for up to VOIDPIN_APT_LOCK_WAIT seconds (5 minutes), saying so.
lock_wait=${VOIDPIN_APT_LOCK_WAIT:-300}
lock_wait_text="$((lock_wait / 60)) minutes"
((lock_wait % 60 == 0)) || lock_wait_text="$lock_wait seconds"
apt_get() { # apt_get ARGUMENT...
    local deadline=$((SECONDS + lock_wait)) errors told=false
    errors=$(mktemp)
    until apt-get -o DPkg::Lock::Timeout=5 "$@" 2>"$errors"; do
        if ! grep -q -e 'Could not get lock' -e 'Unable to acquire the dpkg frontend lock' \
            "$errors" || ((SECONDS >= deadline)); then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        if ! $told; then
            echo "install-deps: another package manager is at work; waiting for it, up to" \
                "$lock_wait_text ($(grep -m1 '^E: ' "$errors" | cut -c4-))" >&2
            told=true
        fi
        sleep 5
    done
    rm -f "$errors"
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
