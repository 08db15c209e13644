#!/usr/bin/env bash
# The installed tree and the Debian package of a build: the files in their
# place (only programs in bin/, the host and its data/ folder in
# lib/ledravine/ with bin/ledravine a link to it), the program starting
# through that link, and the package's contents, dependencies and lintian's
# verdict (no error). Usage: check_package.sh BUILD_DIR VERSION (the Debian
# version the build gives the package, such as 1.1.14-16)
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

if ! command -v lintian >/dev/null; then
  echo "check_package: lintian is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Regular files; usr/bin/ledravine is the link checked on its own.
expected=(
  usr/lib/ledravine/ledravine
  usr/lib/ledravine/data/libapp.so
  usr/bin/ledravine-export
  usr/share/applications/ledravine.desktop
  usr/share/icons/hicolor/scalable/apps/ledravine.svg
  usr/share/doc/ledravine/copyright
  usr/share/doc/ledravine/changelog.Debian.gz
)
link=usr/bin/ledravine
link_target=../lib/ledravine/ledravine

# Installed tree.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root=$work/root
for file in "${expected[@]}"; do
  check "installed $file" test -f "$root/$file"
  check "installed $file is no link" test ! -L "$root/$file"
done
check "installed $link is a link to $link_target" test "$(readlink "$root/$link")" = "$link_target"
check "installed $link resolves to the program" \
  test "$(realpath "$root/$link")" = "$(realpath "$root/usr/lib/ledravine/ledravine")"
# Only programs in bin/: no folder, nothing that is not executable.
not_programs=$(find "$root/usr/bin" -mindepth 1 \( -type d -o ! -executable \) -printf '%P\n')
check "nothing but programs in usr/bin (found: ${not_programs:-none})" test -z "$not_programs"
check "the changelog is compressed and opens with version $version" bash -c "gzip -t '$root/usr/share/doc/ledravine/changelog.Debian.gz' &&
  zcat '$root/usr/share/doc/ledravine/changelog.Debian.gz' | head -1 | grep -q '^ledravine ($version) '"

# The installed program, started through the link in bin/, finds data/ beside
# the file it resolves to and starts (still running after 5 s, no failure of
# its own on stderr; the offscreen platform's notices are Qt's), and the
# export answers --help.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" timeout 5 "$root/$link" 2>"$work/start.err" || status=$?
check "installed ledravine still running after 5 s (status $status)" test "$status" -eq 124
check "installed ledravine reported no failure" bash -c "! grep -q '^ledravine:' '$work/start.err'"
check "installed ledravine-export --help" "$root/usr/bin/ledravine-export" --help >/dev/null

# Package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for file in "${expected[@]}"; do
  check "package holds /$file" grep -q "^-.* \./$file\$" "$work/contents"
done
check "package holds /$link -> $link_target" grep -qF " ./$link -> $link_target" "$work/contents"
check "package has no folder in /usr/bin" bash -c "! grep -q ' \./usr/bin/.*/\$' '$work/contents'"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6pdfwidgets6 libqt6printsupport6 libcups2 libxlsxwriter4 libssl3 qt6-translations-l10n; do
  check "package depends on $package" grep -q "$package" <<<"$depends"
done
check "package version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"

# lintian: no error (warnings are listed but allowed).
lintian_status=0
lintian --allow-root --no-cfg --fail-on error "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
sed 's/^/lintian: /' "$work/lintian"
check "lintian reports no error (status $lintian_status)" test "$lintian_status" -eq 0
check "lintian reports no error tag" bash -c "! grep -q '^E: ' '$work/lintian'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
