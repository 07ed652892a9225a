#!/usr/bin/env python3
"""Checks that the includes inside Src/fennic run down the application's layers.

The layers, top first, are those docs/architecture.md draws:

    start-up and registration   sys/ToolSubsystemFactories, sys/fcSetup,
                                sys/SceneUIContextRegistrations, sys/Startup,
                                sys/main
    qtui, prx, libgui, tools, libraries, sg, core, credentials,
    sys                         everything else in sys/

A file may include files of its own layer and of the layers below it; an
include that runs back up is an error. Tests are outside the layers.

    python3 scripts/check_layers.py            check; lists every back-arrow
    python3 scripts/check_layers.py --count    the back-arrows, counted by pair of layers

Exits 1 when an include runs back up.
"""

import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
APP = os.path.join(ROOT, "Src", "fennic")

# Bottom first.
LAYERS = ["sys", "credentials", "core", "sg", "libraries", "tools", "libgui", "prx", "qtui", "start-up"]
START_UP = {"sys/ToolSubsystemFactories", "sys/fcSetup", "sys/SceneUIContextRegistrations", "sys/Startup", "sys/main"}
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


def main(argv):
    arrows = back_arrows()
    if "--count" in argv:
        pairs = collections.Counter((a[3], a[4]) for a in arrows)
        for (source, target), count in sorted(pairs.items(), key=lambda p: (-p[1], p[0])):
            print(f"{count:4d}  {source} -> {target}")
        print(f"{len(arrows):4d}  in all")
        return 0
    for path, number, header, source, target in arrows:
        print(f"Src/fennic/{path}:{number}: includes {header}: {source} may not include {target}")
    if arrows:
        return 1
    print("layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
