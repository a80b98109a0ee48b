#!/usr/bin/env bash
# Builds what is missing and writes BUILD_DIR/Quillbee-Linux.deb (BUILD_DIR defaults to build):
# Debian's package `quillbee` with the program, its desktop entry, its icons and its AppStream
# metadata, its dependencies read from the libraries the program links (and libcurl, which it loads
# at its first request).
#
#   ./scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
source scripts/node-env.sh
quillbee_use_node
# A folder of its own builds the program alone; an existing one keeps its settings.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBEE_TESTS=OFF \
        -DQUILLBEE_NODE="$(command -v node)" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target quillbee
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
echo "$build/Quillbee-Linux.deb"
