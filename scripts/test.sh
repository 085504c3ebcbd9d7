#!/usr/bin/env bash
# Builds everything and runs every test: under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets of the readers for about a minute, then
# the Windows build under Wine, then the packages, then the release build, whose CTest
# summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== sanitizer build (build-asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j"$jobs"

bash scripts/fuzz.sh

bash scripts/test-windows.sh

# The .deb and the Windows zip, checked as a user's system would (installs the .deb for a
# moment with apt-get, and removes it again).
bash scripts/test-packages.sh

echo "== release build (build)"
# scripts/run.sh may have made this build folder without the tests.
cmake --preset dev -DVOIDPIN_BUILD_TESTS=ON >/dev/null
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"
