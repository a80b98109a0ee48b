#!/usr/bin/env python3
"""Fails when a file under native/src includes from a layer above its own.

The layer order below is the one place it is written down. A file may include
its own folder and any folder of a lower layer; folders that share a layer are
peers and do not include each other. Headers generated into the build folder
(build_info.h) and system headers sit below everything.

Usage: check_layers.py [SRC_DIR]   (default: native/src beside this script)
"""
import pathlib
import re
import sys

# Lowest first. Each row is one layer; its folders are peers.
LAYERS = [
    ["lib"],                                   # ground: values, JSON, SQLite, the database
    ["platform"],                              # every OS call behind one seam
    ["net", "secrets", "materials"],           # services over the platform
    ["oauth"],                                 # sign-in over the network and the browser
    ["backup", "export", "ai", "google", "spotify_web"],  # features
    ["commands"],                              # the dispatcher and one file per family
    ["app"],                                   # start-up and exit, over the commands' state
    ["shell"],                                 # the window and headless transports
    ["main.cpp"],                              # the program entry
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_index():
    return {name: i for i, row in enumerate(LAYERS) for name in row}


def unit_of(relative: pathlib.PurePosixPath) -> str:
    return relative.parts[0]


def violations(src: pathlib.Path):
    index = layer_index()
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".in"} or not path.is_file():
            continue
        rel = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        unit = unit_of(rel)
        if unit not in index:
            found.append(f"{rel}: folder `{unit}` has no place in the layer order")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = pathlib.PurePosixPath(m.group(1))
            if len(target.parts) == 1:
                # A generated header or one beside the file: only the former exists.
                continue
            other = unit_of(target)
            if other == unit:
                continue
            if other not in index:
                found.append(f"{rel}:{number}: includes `{target}` from unknown folder `{other}`")
            elif index[other] > index[unit]:
                found.append(f"{rel}:{number}: `{unit}` includes `{target}` from the higher layer `{other}`")
            elif index[other] == index[unit]:
                found.append(f"{rel}:{number}: `{unit}` includes `{target}` from its peer `{other}`")
    return found


def main(argv):
    src = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    problems = violations(src)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layer check: {len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    print("layer check: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
