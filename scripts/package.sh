#!/usr/bin/env bash
# Builds the two packages into dist/: the Debian package voidpin_<version>_amd64.deb from a
# release build made with Debian's own compiler flags, and the Windows zip
# voidpin-<version>-win64.zip from the mingw-w64 build (build-win64).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
mkdir -p dist
# dist/ holds this run's packages only: an older version's would be taken for them.
rm -f dist/voidpin_*.deb dist/voidpin-*-win64.zip

echo "== Debian package (build-package)"
# The flags a Debian package is built with: optimised, with debug information (stripped into
# nothing by CPack) and the hardening that lintian looks for. Build type None adds nothing.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DVOIDPIN_BUILD_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package -j"$jobs"
(cd build-package && cpack -G DEB)

echo "== Windows zip (build-win64)"
# The tests' build folder: CPack installs the two programs only, without building the tests
# first (that is scripts/test-windows.sh's work).
cmake --preset win64 -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build --preset win64 -j"$jobs" --target voidpin voidpin-mark
(cd build-win64 && cpack -G ZIP)

ls -l dist/
