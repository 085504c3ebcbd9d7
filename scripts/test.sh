#!/usr/bin/env bash
# Builds everything and runs every test: under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets of the readers for about a minute, then
# the Windows build under Wine, then the packages, then the release build, whose CTest
# summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# Each stage's time, said as the next begins and at the end, so that a slow one shows.
stage_name="" stage_start=$SECONDS
stage() { # stage NAME (none: the last one ends)
    if [ -n "$stage_name" ]; then
        echo "== $stage_name took $((SECONDS - stage_start)) s"
    fi
    stage_name=${1:-} stage_start=$SECONDS
}

stage "installing packages"
bash scripts/install-deps.sh
stage "sanitizer build and tests"
echo "== sanitizer build (build-asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j"$jobs"

stage "fuzzing"
bash scripts/fuzz.sh

stage "Windows build and tests"
bash scripts/test-windows.sh

# The .deb and the Windows zip, checked as a user's system would (installs the .deb for a
# moment with apt-get, and removes it again).
stage "packages"
bash scripts/test-packages.sh

stage "release build"
echo "== release build (build)"
# scripts/run.sh may have made this build folder without the tests.
cmake --preset dev -DVOIDPIN_BUILD_TESTS=ON >/dev/null
cmake --build --preset dev -j"$jobs"
# CTest's summary closes the run, with the tests' own time: the build's is said before it.
stage
ctest --preset dev -j"$jobs"
