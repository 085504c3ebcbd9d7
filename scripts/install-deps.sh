#!/usr/bin/env bash
# Installs what building and testing Voidpin needs, from Debian's packages. Quick when all
# of it is there already.
set -euo pipefail

packages=(
    # build
    g++ make cmake libgtest-dev qt6-base-dev
    # the window's font: a metric clone of Tahoma
    fonts-wine
    # tests: file faults, another user, extended attributes and ACLs, a display with a window
    # manager, pointer input, screenshots
    e2fsprogs util-linux mount time bc attr acl xvfb openbox xdotool x11-utils imagemagick
    # the benches' maps and traces, kept as .tar.xz archives
    tar xz-utils
    # tests: files dropped on the window by an X drag-and-drop source
    python3 python3-xlib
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
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
