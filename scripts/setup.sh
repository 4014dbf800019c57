#!/usr/bin/env bash
# Installs every Debian 12 package the project needs. Idempotent: skips what is
# already installed and runs apt-get update at most once.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev qcoro-qt6-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-pdf-dev qt6-positioning-dev qt6-qpa-plugins
  liblmdb-dev libxxhash-dev nlohmann-json3-dev libboost-json1.81-dev libfmt-dev libicu-dev libsodium-dev
  libcairo2-dev libpango1.0-dev librsvg2-dev libfreetype-dev libfontconfig-dev
  libzint-dev libzxing-dev libxlsxwriter-dev
  qt6-multimedia-dev qt6-translations-l10n libcups2-dev cups python3-openpyxl poppler-utils zbar-tools
  dbus-daemon
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  fonts-dejavu-core fonts-roboto-unhinted fonts-urw-base35 fonts-noto-color-emoji tzdata
)

# The fuzz targets also need clang and its libFuzzer runtime: `setup.sh --fuzz`.
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
