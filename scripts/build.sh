#!/usr/bin/env bash
# Configures and builds Quillbee into build/ (the program is build/quillbee).
#
#   ./scripts/build.sh [--target NAME] [cmake options...]
#
# With --target only that target and what it needs are built (the start command builds the
# program alone, not the test suite).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
quillbee_use_node
targets=()
if [[ "${1:-}" == --target ]]; then
  targets=(--target "$2")
  shift 2
fi
# The node chosen above builds the interface, also in later builds of this folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBEE_NODE="$(command -v node)" "$@" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
