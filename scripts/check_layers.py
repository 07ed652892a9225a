#!/usr/bin/env python3
"""Checks that the includes inside Src/fennic run down the application's layers.

The layers, top first, are those docs/architecture.md draws:

    start-up and registration   sys/ToolSubsystemFactories, sys/fcSetup, sys/main
    qtui, prx, libgui, tools, libraries, sg, core, credentials,
    sys                         everything else in sys/

A file may include files of its own layer and of the layers below it. An
include that runs back up is an error, unless it is one of the arrows that
scripts/layer-back-arrows.txt still lists (today's, to be removed one by one;
the list may only shrink). Tests are outside the layers.

    python3 scripts/check_layers.py            check; lists every new back-arrow
    python3 scripts/check_layers.py --count    every back-arrow, counted by pair of layers
    python3 scripts/check_layers.py --list     write the arrows of today as the list

Exits 1 when an include runs back up that the list does not hold, or when the
list holds an arrow that is gone (so that the list shrinks with the code).
"""

import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
APP = os.path.join(ROOT, "Src", "fennic")
ALLOWED = os.path.join(ROOT, "scripts", "layer-back-arrows.txt")

# Bottom first.
LAYERS = ["sys", "credentials", "core", "sg", "libraries", "tools", "libgui", "prx", "qtui", "start-up"]
START_UP = {"sys/ToolSubsystemFactories", "sys/fcSetup", "sys/Startup", "sys/main"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:' + "|".join(LAYERS[:-1]) + r')/[^"]+)"')


def layer_of(path):
    """The layer of a path relative to Src/fennic; None outside the layers."""
    stem = os.path.splitext(path)[0]
    if stem in START_UP:
        return "start-up"
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def rank(layer):
    return LAYERS.index(layer)


def back_arrows():
    """Every include that runs up: (file, line, included header, from layer, to layer)."""
    found = []
    for folder, dirs, files in os.walk(APP):
        dirs[:] = sorted(d for d in dirs if d != "tests")
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), APP).replace(os.sep, "/")
            source = layer_of(path)
            if source is None:
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    match = INCLUDE.match(text)
                    if not match:
                        continue
                    target = layer_of(match.group(1))
                    if target is not None and rank(target) > rank(source):
                        found.append((path, number, match.group(1), source, target))
    return found


def read_allowed():
    allowed = set()
    if os.path.exists(ALLOWED):
        with open(ALLOWED, encoding="utf-8") as f:
            for text in f:
                text = text.split("#", 1)[0].strip()
                if text:
                    source, _, header = text.partition(" -> ")
                    allowed.add((source.strip(), header.strip()))
    return allowed


def main(argv):
    arrows = back_arrows()
    if "--count" in argv:
        pairs = collections.Counter((a[3], a[4]) for a in arrows)
        for (source, target), count in sorted(pairs.items(), key=lambda p: (-p[1], p[0])):
            print(f"{count:4d}  {source} -> {target}")
        print(f"{len(arrows):4d}  in all")
        return 0
    if "--list" in argv:
        with open(ALLOWED, "w", encoding="utf-8") as f:
            f.write("# Includes inside Src/fennic that still run back up the layers\n"
                    "# (scripts/check_layers.py): file -> included header. Remove a line\n"
                    "# when its include goes; never add one.\n")
            for entry in sorted({(a[0], a[2]) for a in arrows}):
                f.write(f"{entry[0]} -> {entry[1]}\n")
        return 0
    allowed = read_allowed()
    failed = False
    for path, number, header, source, target in arrows:
        if (path, header) not in allowed:
            print(f"Src/fennic/{path}:{number}: includes {header}: {source} may not include {target}")
            failed = True
    gone = allowed - {(a[0], a[2]) for a in arrows}
    for path, header in sorted(gone):
        print(f"scripts/layer-back-arrows.txt: '{path} -> {header}' is gone; remove the line")
        failed = True
    if failed:
        return 1
    print(f"layers: {len(arrows)} known back-arrows, no new one")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
