#!/usr/bin/env bash
# Installs what the project needs, builds Quillon, creates the embedded demo
# server on first use and starts the designer on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
# Only the program and what it loads beside it: the tests are the other command's job.
cmake --build --preset default --target quillon
quillon=build/cli/quillon
# "quillon demo --lanzamiento" prints the launch text of the demo server,
# creating the server first when it is missing.
launch=$("$quillon" demo --lanzamiento)
# Without a display (a bare server, a container) Qt would refuse to start; say how.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "quillon: no display found; set DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one" >&2
fi
exec "$quillon" "$launch"
