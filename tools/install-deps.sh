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
  freetds-bin tdsodbc nodejs libssl-dev openssl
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

# npm comes with some builds of nodejs and is a package of its own in Debian's.
if ! command -v npm >/dev/null; then
  $SUDO apt-get install -y --no-install-recommends npm
fi

# Node's "mssql" package (tedious underneath), pinned by tests/tds/node/, for the
# test that reaches the TDS endpoint as a Node program does. Kept in the user's
# cache, where that test looks for it (tests/CMakeLists.txt).
repo="$(cd "$(dirname "$0")/.." && pwd)"
node_dir="$HOME/.cache/quillon/node"
if ! cmp -s "$repo/tests/tds/node/package-lock.json" "$node_dir/package-lock.json" ||
  [ ! -f "$node_dir/node_modules/mssql/package.json" ]; then
  mkdir -p "$node_dir"
  cp "$repo/tests/tds/node/package.json" "$repo/tests/tds/node/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund)
fi
