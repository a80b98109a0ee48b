#!/usr/bin/env bash
# What WebKitGTK alone costs to start on this machine: builds bench/webkit_floor.c and launches it
# N times (default 7) under a virtual display, printing each launch's figures and their medians.
# When the program is built (build/quillbee), its traced launches alternate with the floor's and the
# ratio of the application shown to the floor's page load is printed too (bench/window_bench.mjs
# --floor --startup-only does the measuring).
#   bench/webkit_floor.sh [launches]
#   bench/webkit_floor.sh --build      (only builds it; prints the binary's path)
set -euo pipefail
cd "$(dirname "$0")/.."
out="build/bench/webkit_floor"
mkdir -p build/bench
cc -O2 -o "$out" bench/webkit_floor.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
if [ "${1:-}" = "--build" ]; then
  echo "$PWD/$out"
  exit 0
fi
launches="${1:-7}"
if [ -x build/quillbee ]; then
  exec node bench/window_bench.mjs --floor --startup-only --launches "$launches"
fi
# The same renderer choice the window makes on a machine without a GPU render node.
if ! ls /dev/dri/renderD* >/dev/null 2>&1; then export WEBKIT_DISABLE_DMABUF_RENDERER="${WEBKIT_DISABLE_DMABUF_RENDERER:-1}"; fi
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  for i in $(seq "$1"); do "$2" | tr "\n" " "; echo; done' _ "$launches" "$out" |
  tee /dev/stderr |
  python3 -c '
import statistics, sys
steps = {}
for line in sys.stdin:
    words = line.split()
    for name, value in zip(words[0::2], words[1::2]):
        steps.setdefault(name, []).append(float(value))
for name, values in steps.items():
    print(f"median {name}: {statistics.median(values):.0f} ms, spread {min(values):.0f}-{max(values):.0f} ms ({len(values)} launches)")
'
