#!/usr/bin/env bash
# Installs what is missing, builds and starts Quillbee: the window when a
# display is available, otherwise the headless shell (open the printed address
# in a browser). Only what building and running need is installed, and only the
# program is built, not the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh --program
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec ./build/quillbee
else
  exec ./build/quillbee --headless
fi
