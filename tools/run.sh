#!/usr/bin/env bash
# Installs what the project needs, builds Quillon, creates the embedded demo
# server on first use and starts the designer on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
quillon=build/cli/quillon
# "quillon demo --lanzamiento" prints the launch text of the demo server,
# creating the server first when it is missing.
launch=$("$quillon" demo --lanzamiento)
exec "$quillon" "$launch"
