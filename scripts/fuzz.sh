#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for N seconds
# (first argument, default 20) on a copy of its seed corpus, with its
# dictionary. Fails on any crash, leak, time-out or sanitizer report.
#   scripts/fuzz.sh [seconds] [target...]
# Build folder: $LEDRAVINE_FUZZ_BUILD_DIR, default <repo>/build-fuzz.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="${LEDRAVINE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

cc="$(command -v clang-14 || command -v clang || true)"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "clang not found: fuzzing skipped"
  exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DLEDRAVINE_FUZZ=ON -DLEDRAVINE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "${LEDRAVINE_FUZZ_JOBS:-1}"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for folder in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$folder")")
  done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus" "$work/artifacts-$target"
  cp -r "$root/fuzz/corpus/$target/." "$corpus/"
  echo "== fuzz_$target: ${seconds}s"
  # Leaks count as failures; one input may take 10 s at most.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" "$corpus" -dict="$root/fuzz/$target.dict" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts-$target/" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    mkdir -p "$build/fuzz-failures"
    cp -r "$work/artifacts-$target/." "$build/fuzz-failures/" 2>/dev/null || true
    echo "fuzz_$target FAILED (inputs kept in $build/fuzz-failures)"
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target.log" | tail -n 2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
