#!/usr/bin/env bash
# Builds the Windows pieces of the program (no Qt) with mingw-w64 into
# $LEDRAVINE_BUILD_DIR/windows and checks them under Wine, headless, in a Wine
# prefix of their own there: the title bar's theme from the registry, the
# arguments, DPAPI, COM, the console, and the icon, version and manifest
# compiled into the program; and, with stand-ins for the host and the
# application library under the build's own placement rules
# (cmake/LedravineLayout.cmake), that app.dll is built and installed in data/
# beside ledravine.exe and that the installed host loads it from there.
# Needs: mingw-w64 wine64 wine (Debian packages).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${LEDRAVINE_BUILD_DIR:-$root/build}/windows")
started=$SECONDS

for tool in cmake ninja x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres x86_64-w64-mingw32-objdump wine wineserver; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-windows: $tool is missing (apt-get install mingw-w64 wine64 wine)" >&2
    exit 1
  fi
done

quietly() { # command... : its output only when it fails
  local output
  if ! output=$("$@" 2>&1); then
    echo "$output" >&2
    echo "test-windows: failed: $*" >&2
    exit 1
  fi
}
quietly cmake -S "$root/tests/windows" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/tests/windows/mingw-toolchain.cmake"
quietly cmake --build "$build"
exe=$build/test_windows_host.exe
echo "test-windows: built in $((SECONDS - started)) s"

passed=0
failed=0
result() { # name status
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1"
  fi
}

# --- what the program carries, read back from the file ---------------------
# The version as the build wrote it from cmake/LedravineVersion.cmake.
version_text=$(sed -n 's/^#define LEDRAVINE_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/ledravine_version.h")
version_numbers=$(sed -n 's/^#define LEDRAVINE_VERSION_NUMBERS //p' "$build/generated/ledravine_version.h" | sed 's/,/, /g')
resources=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc)
missing=0
while IFS= read -r line; do
  if ! grep -qF -- "$line" <<<"$resources"; then
    echo "  not in the resources: $line"
    missing=1
  fi
done <<EOF
101 14 /* RT_GROUP_ICON */
FILEVERSION $version_numbers
PRODUCTVERSION $version_numbers
VALUE "FileVersion", "$version_text"
VALUE "ProductVersion", "$version_text"
VALUE "FileDescription", "LEDRAVINE"
VALUE "ProductName", "LEDRAVINE"
VALUE "InternalName", "ledravine"
VALUE "OriginalFilename", "ledravine.exe"
1 24 /* RT_MANIFEST */
<requestedExecutionLevel level=""asInvoker""
>PerMonitorV2</dpiAwareness>
>true/pm</dpiAware>
<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>
EOF
result "icon group 101, version $version_text and manifest in the program" "$missing"

# Linked statically: Windows' own libraries only, not the compiler's.
runtime=$(x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)' || true)
[ -n "$runtime" ] && echo "  $runtime"
result "no mingw runtime library needed" "$([ -z "$runtime" ]; echo $?)"

# --- where the host and the application library go -------------------------
# Built: the DLL in bin/data/ (a runtime artifact, placed by its RUNTIME
# output folder), its import library outside bin/.
misplaced=$(cd "$build/bin" && find . -name '*.dll' ! -path './data/app.dll' -o -name '*.a' -o -name '*.lib')
[ -n "$misplaced" ] && echo "  also in bin/: $misplaced"
result "app.dll built in bin/data/" "$([ -f "$build/bin/data/app.dll" ] && [ -f "$build/bin/ledravine.exe" ] && [ -z "$misplaced" ]; echo $?)"
# Installed: exactly the program and data/app.dll; no import library, no link.
installed=$build/installed
rm -rf "$installed"
quietly cmake --install "$build" --prefix "$installed"
layout=$(cd "$installed" && find . ! -type d | sort)
expected_layout=$'./bin/data/app.dll\n./bin/ledravine.exe'
[ "$layout" != "$expected_layout" ] && echo "  installed: $(tr '\n' ' ' <<<"$layout")"
result "installed as bin/ledravine.exe and bin/data/app.dll" "$([ "$layout" = "$expected_layout" ]; echo $?)"

# --- under Wine ------------------------------------------------------------
export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8 # the arguments below reach the program intact
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT
wine=wine

if [ ! -f "$WINEPREFIX/.ready" ]; then
  prefix_started=$SECONDS
  rm -rf "$WINEPREFIX"
  quietly $wine wineboot --init
  # Windows are drawn nowhere; no X display is needed or used.
  quietly $wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  wineserver -k 2>/dev/null || true
  touch "$WINEPREFIX/.ready"
  echo "test-windows: Wine prefix created in $((SECONDS - prefix_started)) s"
fi

run() { # name arguments...
  local name=$1 output status=0
  shift
  output=$($wine "$exe" "$@" 2>&1) || status=$?
  sed 's/^/  /' <<<"$output"
  result "$name" "$status"
}

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
theme() { # name registry-arguments... -- expectation
  local name=$1 args=()
  shift
  while [ "$1" != -- ]; do args+=("$1"); shift; done
  if ! $wine reg "${args[@]}" >/dev/null 2>&1; then
    result "$name (registry not set)" 1
    return
  fi
  run "$name" "$2"
}
theme "title bar dark for AppsUseLightTheme 0" add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f -- expect-dark
theme "title bar light for AppsUseLightTheme 1" add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 1 /f -- expect-light
theme "title bar left alone for a text value" add "$personalize" /v AppsUseLightTheme /t REG_SZ /d 0 /f -- expect-unreadable
theme "title bar left alone without the value" delete "$personalize" /v AppsUseLightTheme /f -- expect-unreadable

run "arguments, program directory, DPAPI, COM, console, icons" checks "é à ü €" "𝄞" "a b" ""

# The installed host opens data\app.dll beside itself; a copy of it without
# data\ beside it does not find one.
output=$($wine "$installed/bin/ledravine.exe" 2>&1) && status=0 || status=$?
sed 's/^/  /' <<<"$output"
result "installed host loads data\\app.dll from beside itself" "$status"
mkdir -p "$build/alone"
cp "$installed/bin/ledravine.exe" "$build/alone/"
output=$($wine "$build/alone/ledravine.exe" 2>&1) && status=0 || status=$?
sed 's/^/  /' <<<"$output"
result "host without data\\ beside it finds no app.dll" "$([ "$status" -eq 1 ] && grep -q 'cannot load' <<<"$output"; echo $?)"

echo "test-windows: $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
