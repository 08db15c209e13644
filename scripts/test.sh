#!/usr/bin/env bash
# Builds everything and runs the whole test suite (offscreen, loopback only).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LEDRAVINE_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j2
# The Windows-only pieces, cross-compiled with mingw-w64 and run under wine.
"$root/scripts/test-windows.sh"
# A short run of every fuzz target (skipped without clang); the README says how
# to run them longer.
LEDRAVINE_FUZZ_BUILD_DIR=${LEDRAVINE_FUZZ_BUILD_DIR:-$build-fuzz} LEDRAVINE_FUZZ_JOBS=$(nproc) \
  "$root/scripts/fuzz.sh" "${LEDRAVINE_FUZZ_SECONDS:-15}"
