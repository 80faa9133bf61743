#!/usr/bin/env bash
# Compile-checks what of the Windows build this Debian machine can check
# without Qt for Windows: the Windows-only sources that need no Qt, and the
# program's version resource (generated from src/help/kvr.rc.in as CMake
# does). Installs the MinGW-w64 cross compiler when missing. Not part of the
# tests: they need none of these packages.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES=(g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev)
scripts/setup.sh "${PACKAGES[@]}"
CXX=x86_64-w64-mingw32-g++-win32
command -v "$CXX" >/dev/null || CXX=x86_64-w64-mingw32-g++
work=$(mktemp -d "${TMPDIR:-/tmp}/kvr-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT

# 1. Windows-only sources without Qt: every *_win.cpp whose includes are
#    the standard library, windows.h and our own Qt-free headers.
status=0
while IFS= read -r src; do
  if grep -q '#include <Q' "$src"; then
    echo "skip (needs Qt for Windows): $src"
    continue
  fi
  if "$CXX" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -Isrc "$src"; then
    echo "ok: $src"
  else
    echo "FAIL: $src"; status=1
  fi
done < <(find src -name '*_win.cpp' | sort)

# 2. The version resource, with the values CMake puts in.
version=$(sed -n 's/^project(kvr VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
IFS=. read -r major minor patch <<<"$version"
notice=$(sed -n 's/^set(KVR_LEGAL_NOTICE "\([^"]*\)".*/\1/p' src/help/CMakeLists.txt)
sed -e "s/@PROJECT_VERSION_MAJOR@/$major/g" -e "s/@PROJECT_VERSION_MINOR@/$minor/g" \
    -e "s/@PROJECT_VERSION_PATCH@/$patch/g" -e "s/@KVR_LEGAL_NOTICE@/$notice/g" src/help/kvr.rc.in >"$work/kvr.rc"
# The strings of a version resource are UTF-16: strings -el reads them.
if x86_64-w64-mingw32-windres "$work/kvr.rc" -O coff -o "$work/kvr.res.o" &&
   x86_64-w64-mingw32-objdump -h "$work/kvr.res.o" | grep -q '\.rsrc' &&
   strings -el "$work/kvr.res.o" | grep -qx 'KVR.EXE' &&
   strings -el "$work/kvr.res.o" | grep -qx "$version.0" &&
   strings -el "$work/kvr.res.o" | grep -qxF "$notice"; then
  echo "ok: version resource $version.0 ($(stat -c %s "$work/kvr.res.o") bytes)"
else
  echo "FAIL: version resource"; status=1
fi
exit $status
