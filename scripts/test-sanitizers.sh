#!/usr/bin/env bash
# Builds the unit and widget tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `asan` preset, in build-asan/) and runs them.
# The sandbox, the benches and the package are left out: what is checked here
# is the client's logic and widgets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
started=$SECONDS
cmake --preset asan >/dev/null
cmake --build --preset asan
echo "test-sanitizers: built in $((SECONDS - started)) s"
ctest --preset asan
