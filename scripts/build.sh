#!/usr/bin/env bash
# Configures and builds Quillbee into build/ (the program is build/quillbee).
#
#   ./scripts/build.sh [--program] [cmake options...]
#
# With --program only the program is configured and built, without the test suite (the start
# command: it needs none of the test frameworks that scripts/install-deps.sh --tests installs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
quillbee_use_node
targets=()
tests=ON
if [[ "${1:-}" == --program ]]; then
  targets=(--target quillbee)
  tests=OFF
  shift
fi
# The node chosen above builds the interface, also in later builds of this folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBEE_NODE="$(command -v node)" \
      -DQUILLBEE_TESTS="$tests" "$@" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
