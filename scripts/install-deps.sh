#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test LEDRAVINE.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev libgl-dev libfontconfig-dev
  qcoro-qt6-dev nlohmann-json3-dev libxlsxwriter-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev libsodium-dev
  libcups2-dev cups-daemon cups-client qt6-translations-l10n
  libhpdf-dev
  mingw-w64 wine64 wine
  xvfb xauth fonts-dejavu-core poppler-utils qpdf fonts-cantarell python3-openpyxl python3-fonttools lintian
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
