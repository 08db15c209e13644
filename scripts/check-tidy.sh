#!/usr/bin/env bash
# Runs clang-tidy 14 with the checked-in .clang-tidy over our own C++ (app/,
# host/, sandbox/ and fuzz/). Fails on any warning. Slow (several minutes on
# two cores), so it is run by hand rather than by scripts/test.sh.
#   scripts/check-tidy.sh [build-dir] [file-regex]
# Build folder: first argument, else $LEDRAVINE_BUILD_DIR, else <repo>/build.
# It must have been built once (clang-tidy reads the moc output). The fuzzers
# are only in a LEDRAVINE_FUZZ build: their entries are taken from
# $LEDRAVINE_FUZZ_BUILD_DIR (default <repo>/build-fuzz) when it exists.
# Jobs: $LEDRAVINE_TIDY_JOBS, default the number of cores.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${LEDRAVINE_BUILD_DIR:-$root/build}}"
filter="${2:-}"
fuzz_build="${LEDRAVINE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${LEDRAVINE_TIDY_JOBS:-$(nproc)}"

tidy="$(command -v clang-tidy-14 || true)"
runner="$(command -v run-clang-tidy-14 || true)"
if [ -z "$tidy" ] || [ -z "$runner" ]; then
  echo "check-tidy: clang-tidy-14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no compile_commands.json in $build (configure and build it first)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The GCC build force-includes a precompiled header that clang cannot read, and
# passes a few flags clang does not know. Keep only our own sources, without
# those, and let clang rather than GCC drive the parse.
python3 - "$root" "$work/compile_commands.json" "$build/compile_commands.json" "$fuzz_build/compile_commands.json" <<'EOF'
import json, os, shlex, sys

root, out, *databases = sys.argv[1:]
own = tuple(os.path.join(root, folder) + "/" for folder in ("app", "host", "sandbox", "fuzz"))
gcc_only = {"-Winvalid-pch", "-Werror", "-fno-fat-lto-objects"}
entries = {}
for database in databases:
    if not os.path.isfile(database):
        continue
    for entry in json.load(open(database)):
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        # A folder not rebuilt since a file went still lists it.
        if not source.startswith(own) or source in entries or not os.path.isfile(source):
            continue
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        cleaned = ["clang++-14"]
        skip = False
        for arg in args[1:]:
            if skip:
                skip = False
                continue
            if arg == "-include" or arg == "-x":
                skip = True
                continue
            if arg in gcc_only or arg.startswith("-include"):
                continue
            cleaned.append(arg)
        cleaned.append("-Wno-unknown-warning-option")
        entries[source] = {"directory": entry["directory"], "file": source, "arguments": cleaned}
json.dump(list(entries.values()), open(out, "w"), indent=1)
print(f"check-tidy: {len(entries)} sources")
EOF

log="$work/tidy.log"
status=0
# run-clang-tidy-14 always asks for colours: take them out of the log.
"$runner" -clang-tidy-binary "$tidy" -p "$work" -j "$jobs" -quiet ${filter:+"$filter"} 2>&1 \
  | sed -E 's/\x1b\[[0-9;]*m//g' >"$log" || status=$?
findings=$(grep -E '^/.*: (warning|error): ' "$log" | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  grep -vE '^(/usr/bin/clang-tidy|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter)' \
    "$log" >&2 || true
  echo "check-tidy: $(printf '%s\n' "$findings" | grep -c . || true) findings (run-clang-tidy exit $status):" >&2
  printf '%s\n' "$findings" >&2
  exit 1
fi
echo "check-tidy: no warnings"
