#!/usr/bin/env bash
# Builds LEDRAVINE, starts the demo sandbox cash server on 127.0.0.1:8120 if
# nothing answers there yet, then opens the application. A sandbox started here
# is stopped when the application ends, however it ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LEDRAVINE_BUILD_DIR:-$root/build}
# Only what runs here: the window, the application it loads, the command-line
# export and the sandbox; the test command builds the rest.
"$root/scripts/build.sh" ledravine app ledravine-export ledravine-sandbox

sandbox_pid=
stop_sandbox() {
  if [ -n "$sandbox_pid" ]; then
    kill "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
}
trap stop_sandbox EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if ! (exec 3<>/dev/tcp/127.0.0.1/8120) 2>/dev/null; then
  log="$build/sandbox.log"
  "$build/bin/ledravine-sandbox" --seed demo >"$log" 2>&1 &
  sandbox_pid=$!
  for _ in $(seq 50); do
    grep -q 'listening on' "$log" 2>/dev/null && break
    kill -0 "$sandbox_pid" 2>/dev/null || break
    sleep 0.2
  done
  cat "$log"
fi

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under a virtual X server (xvfb-run)." >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/ledravine" "$@" || status=$?
else
  "$build/bin/ledravine" "$@" || status=$?
fi
exit "$status"
