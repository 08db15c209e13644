#!/usr/bin/env bash
# Times what a newcomer waits for, each in a fresh clone of the current commit
# (packages already installed): the build that scripts/run.sh makes before the
# window opens, then the whole test command. Results in build_results.md.
#   bench/fresh_clone_times.sh [test.sh environment...]
# e.g. bench/fresh_clone_times.sh LEDRAVINE_SANITIZERS=1 to time CI's run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git clone -q "$root" "$work/run"
began=$SECONDS
"$work/run/scripts/build.sh" ledravine app ledravine-export ledravine-sandbox >"$work/run.log" 2>&1
echo "run.sh's build, fresh clone: $((SECONDS - began)) s"
rm -rf "$work/run"

git clone -q "$root" "$work/test"
began=$SECONDS
status=0
env "$@" bash "$work/test/scripts/test.sh" >"$work/test.log" 2>&1 || status=$?
echo "test.sh, fresh clone: $((SECONDS - began)) s (exit $status)"
sed -n '/^==== summary/,$p' "$work/test.log"
