#!/usr/bin/env bash
# The installed tree and the Debian package of a build: the files in their
# place, the program starting from the installed tree, and the package's
# contents and dependencies. Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

expected=(
  usr/bin/ledravine
  usr/bin/ledravine-export
  usr/bin/data/libapp.so
  usr/share/applications/ledravine.desktop
  usr/share/icons/hicolor/scalable/apps/ledravine.svg
)

# Installed tree.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
for file in "${expected[@]}"; do
  check "installed $file" test -f "$work/root/$file"
done

# The installed program starts (still running after 5 s, no failure of its
# own on stderr; the offscreen platform's notices are Qt's) and the export
# answers --help.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" timeout 5 "$work/root/usr/bin/ledravine" 2>"$work/start.err" || status=$?
check "installed ledravine still running after 5 s (status $status)" test "$status" -eq 124
check "installed ledravine reported no failure" bash -c "! grep -q '^ledravine:' '$work/start.err'"
check "installed ledravine-export --help" "$work/root/usr/bin/ledravine-export" --help >/dev/null

# Package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for file in "${expected[@]}"; do
  check "package holds /$file" grep -q " \./$file\$" "$work/contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6pdfwidgets6 libqt6printsupport6 libcups2 libxlsxwriter4 libssl3 qt6-translations-l10n; do
  check "package depends on $package" grep -q "$package" <<<"$depends"
done
check "package version 1.1.14-16" test "$(dpkg-deb -f "$deb" Version)" = "1.1.14-16"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
