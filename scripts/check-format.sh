#!/usr/bin/env bash
# Checks that our C++ is laid out as .clang-format says (clang-format 14, as
# Debian 12 ships it). With --fix, lays it out instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format-14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files 'app/*.cpp' 'app/*.h' 'host/*.cpp' 'host/*.h' 'tests/*.cpp' 'tests/*.h' \
  'sandbox/*.cpp' 'sandbox/*.h' 'fuzz/*.cpp' 'bench/*.cpp' 'bench/*.h')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
if ! "$format" --dry-run --Werror "${files[@]}"; then
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
