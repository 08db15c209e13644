#!/usr/bin/env bash
# scripts/run.sh must stop the sandbox it started once the application ends,
# whether the window was closed or the application was stopped by a signal, and
# must leave alone a server it did not start. The script runs in a copy of the
# scripts folder whose build step does nothing, against small stand-in programs
# that record their process numbers.
set -euo pipefail
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if (exec 3<>/dev/tcp/127.0.0.1/8120) 2>/dev/null; then
  echo "a server already answers on 127.0.0.1:8120: skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/build/bin"
cp "$source_root/scripts/run.sh" "$work/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/build.sh"
cat >"$work/build/bin/ledravine-sandbox" <<'STUB'
#!/usr/bin/env bash
echo $$ >"$(dirname "$0")/sandbox.pid"
echo "listening on 127.0.0.1:8120"
exec sleep 300
STUB
cat >"$work/build/bin/ledravine" <<'STUB'
#!/usr/bin/env bash
echo $$ >"$(dirname "$0")/app.pid"
[ "${APP_MODE:-}" = close ] && exit 0
exec sleep 300
STUB
chmod +x "$work/scripts/"*.sh "$work/build/bin/"*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Each polls its condition for up to 30 s: a loaded machine may take a while
# to start or stop a process, and a passing check returns at once.
wait_for_file() { for _ in $(seq 600); do [ -s "$1" ] && return 0; sleep 0.05; done; return 1; }
gone() { for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done; return 1; }

run() { LEDRAVINE_BUILD_DIR="$work/build" DISPLAY=:0 "$work/scripts/run.sh" >"$work/run.log" 2>&1; }

# The window is closed: the application ends with 0.
rm -f "$work/build/bin/"*.pid
status=0; APP_MODE=close run || status=$?
[ "$status" = 0 ] || fail "closed window: exit $status"
sandbox=$(cat "$work/build/bin/sandbox.pid" 2>/dev/null || true)
[ -n "$sandbox" ] || fail "closed window: sandbox not started"
[ -z "$sandbox" ] || gone "$sandbox" || { fail "closed window: sandbox $sandbox still running"; kill "$sandbox"; }

# The application is stopped by a signal; the script itself by another.
for target in app script; do
  rm -f "$work/build/bin/"*.pid
  APP_MODE=stay run &
  script=$!
  wait_for_file "$work/build/bin/app.pid" || fail "$target: application not started"
  app=$(cat "$work/build/bin/app.pid")
  sandbox=$(cat "$work/build/bin/sandbox.pid")
  if [ "$target" = app ]; then kill -TERM "$app"; else kill -TERM "$script"; kill -TERM "$app" 2>/dev/null || true; fi
  wait "$script" 2>/dev/null || true
  gone "$sandbox" || { fail "$target stopped: sandbox $sandbox still running"; kill "$sandbox"; }
done

# A server that was already there is not the script's to stop.
exec 4< <(exec /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 8120)); s.listen(); print("ready", flush=True); time.sleep(60)')
listener=$!
read -r _ <&4
rm -f "$work/build/bin/"*.pid
APP_MODE=close run || fail "existing server: run failed"
[ ! -e "$work/build/bin/sandbox.pid" ] || fail "existing server: a second sandbox was started"
(exec 3<>/dev/tcp/127.0.0.1/8120) 2>/dev/null || fail "existing server: it was stopped"
exec 4<&-
kill "$listener" 2>/dev/null || true

[ "$failures" = 0 ] && echo "run.sh: all cases passed"
exit "$failures"
