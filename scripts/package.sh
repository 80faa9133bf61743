#!/usr/bin/env bash
# Builds the Debian package in one step: Release build into build-package/
# (BUILD_DIR), cpack, then the package check (file list, desktop entry,
# metainfo, udev rule, manual pages, dependencies, lintian). Prints the
# package's path last. Install it with
#   sudo apt-get install ./build-package/kvr_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# Tools only the package needs: the shared-library dependencies (dpkg-shlibdeps,
# file), and the checks of what goes into the package.
TOOLS=(dpkg-dev file fakeroot lintian desktop-file-utils appstream groff-base gzip imagemagick)
scripts/setup.sh "${TOOLS[@]}"

BUILD_DIR=${BUILD_DIR:-build-package}
# Debian's usual hardening and reproducibility flags (stack protector,
# fortified functions, read-only relocations, no build paths in the binary).
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKVR_BUILD_TESTS=OFF -DKVR_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${launcher[@]}"
cmake --build "$BUILD_DIR" --target kvr kvr-collector kvr1-sim kvr_package_files
rm -f "$BUILD_DIR"/kvr_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/kvr_*.deb)
scripts/package-check.sh "$BUILD_DIR" "$deb"
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
