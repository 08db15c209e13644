#!/usr/bin/env bash
# Builds everything and runs the whole test suite (offscreen, loopback only).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LEDRAVINE_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j2
# The Windows-only pieces, cross-compiled with mingw-w64 and run under wine.
"$root/scripts/test-windows.sh"
