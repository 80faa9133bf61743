#!/usr/bin/env bash
# Sets up, builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-check/ with warnings as errors, and
# runs every test. The benchmarks and the soak are built only when named.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build-check}"
# Line tables only (-g1): the sanitizers' reports still name file and line,
# and every file compiles and links faster.
"$ROOT/scripts/build.sh" -DKVR_SANITIZE=ON -DKVR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DKVR_UNITY=ON -DKVR_LINKER=lld -DKVR_BUILD_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A really full and a really read-only filesystem for test_full_disk, where
# we may mount them (root); elsewhere those two tests skip.
if [[ $(id -u) -eq 0 ]] && command -v mount >/dev/null; then
  SMALL_FS=$(mktemp -d) REMOUNT_FS=$(mktemp -d)
  mount -t tmpfs -o size=256k kvr-full "$SMALL_FS" 2>/dev/null && export KVR_SMALL_FS="$SMALL_FS"
  mount -t tmpfs -o size=1m kvr-ro "$REMOUNT_FS" 2>/dev/null && export KVR_REMOUNT_FS="$REMOUNT_FS"
  trap 'umount "$SMALL_FS" "$REMOUNT_FS" 2>/dev/null; rmdir "$SMALL_FS" "$REMOUNT_FS" 2>/dev/null; true' EXIT
fi
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
