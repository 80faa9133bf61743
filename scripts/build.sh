#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to CMake.
# When ccache is installed it caches the compiles outside the tree; paths are
# made relative so every clone and worktree of the project shares one cache.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1 && [[ "${KVR_NO_CCACHE:-0}" != 1 ]]; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
  export CCACHE_NOHASHDIR=1
  # No include_file_mtime/ctime sloppiness: with it, a header edited while a
  # compile runs gets the object of its old text cached under its new one,
  # and later builds keep taking that stale object.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
