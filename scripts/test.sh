#!/usr/bin/env bash
# Builds everything and runs the whole test suite (offscreen, loopback only):
# the layout of the sources, the CTest suite, the Windows pieces under Wine
# and a short run of every fuzz target; with LEDRAVINE_SANITIZERS=1 (as CI
# runs it) also the unit and widget tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer. A failing step does not stop the next ones: the
# script ends with every failure listed, and fails if there was one.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LEDRAVINE_BUILD_DIR:-$root/build}
started=$SECONDS

failures=()
timings=()
# step NAME COMMAND...: runs the command, notes its time and, when it fails,
# its name; returns its status.
step() {
  local name=$1 status=0 began=$SECONDS
  shift
  echo "==== $name"
  "$@" || status=$?
  timings+=("$(printf '%-28s %5d s' "$name" $((SECONDS - began)))")
  if [ "$status" -ne 0 ]; then
    failures+=("$name")
  fi
  return "$status"
}

# The failed tests of the last ctest run in build folder $1, one per line.
failed_tests() {
  local log=$1/Testing/Temporary/LastTestsFailed.log
  [ -f "$log" ] && sed 's/^[0-9]*:/  /' "$log"
}

if ! "$root/scripts/install-deps.sh"; then
  echo "test: the packages could not be installed" >&2
  exit 1
fi

# The layout of the C++ sources, as .clang-format says.
step "format" "$root/scripts/check-format.sh" || true

if step "build" "$root/scripts/build.sh"; then
  step "ctest" ctest --test-dir "$build" --output-on-failure -j2 || true
fi

# The logic again under the sanitizers: a second build of the client, so
# only on request.
if [ "${LEDRAVINE_SANITIZERS:-0}" = 1 ]; then
  step "sanitizers (unit, widget)" "$root/scripts/test-sanitizers.sh" || true
fi

# The Windows-only pieces, cross-compiled with mingw-w64 and run under wine.
step "windows" "$root/scripts/test-windows.sh" || true

# A short run of every fuzz target (skipped without clang); the README says how
# to run them longer.
step "fuzz" env LEDRAVINE_FUZZ_BUILD_DIR="${LEDRAVINE_FUZZ_BUILD_DIR:-$build-fuzz}" LEDRAVINE_FUZZ_JOBS="$(nproc)" \
  "$root/scripts/fuzz.sh" "${LEDRAVINE_FUZZ_SECONDS:-15}" || true

echo "==== summary ($((SECONDS - started)) s)"
printf '%s\n' "${timings[@]}"
if [ ${#failures[@]} -eq 0 ]; then
  echo "test: every step passed"
  exit 0
fi
echo "test: FAILED steps: $(IFS=,; echo "${failures[*]}" | sed 's/,/, /g')"
for failure in "${failures[@]}"; do
  case $failure in
    ctest) echo "failed tests:"; failed_tests "$build" ;;
    sanitizers*) echo "failed under the sanitizers:"; failed_tests "$root/build-asan" ;;
  esac
done
exit 1
