#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillon needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libegl-dev libxkbcommon-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 unixodbc-dev unixodbc libsqliteodbc libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev ccache fonts-dejavu-core xdg-utils
  freetds-bin tdsodbc
)

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
# Only refresh the package lists when a package is missing, so repeated runs stay fast.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
