#!/usr/bin/env python3
"""Checks that the includes inside Src/fennic run down the application's layers.

Each layer is a set of folders; the layers, top first, are those
docs/architecture.md draws:

    start-up    sys/startup/ (start-up and registration)
    qtui, prx, libgui, tools, libraries, sg, core, credentials,
    sys         sys/ except sys/startup/

A folder inside a listed one belongs to the same layer unless it is listed
itself (sys/startup/ inside sys/). Tests are outside the layers.

Two levels are checked. Files: a file may include files of its own layer and
of the layers below it. Folders: every folder that holds sources belongs to a
layer, and no folder arrow (the files of one folder including those of
another) runs up. An include is found where the compiler finds it: beside the
including file first, then from Src/fennic; one that is found in neither place
comes from outside the application and is not checked.

    python3 scripts/check_layers.py            check; lists every back-arrow
    python3 scripts/check_layers.py --count    the back-arrows, counted by pair of layers
    python3 scripts/check_layers.py --folders  every folder arrow, with its count of includes
    python3 scripts/check_layers.py --root DIR check another tree laid out as Src/fennic

Exits 1 when an include or a folder arrow runs back up, or a folder holds
sources of no layer.
"""

import collections
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
APP = os.path.join(ROOT, "Src", "fennic")

# Bottom first: each layer and the folders (relative to Src/fennic) it is made of.
LAYERS = [
    ("sys", ["sys"]),
    ("credentials", ["credentials"]),
    ("core", ["core"]),
    ("sg", ["sg"]),
    ("libraries", ["libraries"]),
    ("tools", ["tools"]),
    ("libgui", ["libgui"]),
    ("prx", ["prx"]),
    ("qtui", ["qtui"]),
    ("start-up", ["sys/startup"]),
]
LAYER_OF_FOLDER = {folder: name for name, folders in LAYERS for folder in folders}
RANK = {name: index for index, (name, _) in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp")


def layer_of_folder(folder):
    """The layer of a folder relative to the application's root ("" for the root); None outside the layers."""
    while folder:
        if folder in LAYER_OF_FOLDER:
            return LAYER_OF_FOLDER[folder]
        folder = os.path.dirname(folder)
    return None


def resolve(app, folder, header):
    """The included file relative to the root, found beside the including file or from the root; None elsewhere."""
    for base in (os.path.join(app, folder), app):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(candidate):
            path = os.path.relpath(candidate, app).replace(os.sep, "/")
            return None if path.startswith("../") else path
    return None


def scan(app):
    """Every include between the application's files and the folders with sources of no layer.

    Returns ([(file, line, header, included file)], [folder]).
    """
    includes = []
    loose = []
    for folder, dirs, files in os.walk(app):
        dirs[:] = sorted(d for d in dirs if d != "tests")
        relative = os.path.relpath(folder, app).replace(os.sep, "/")
        relative = "" if relative == "." else relative
        sources = sorted(name for name in files if name.endswith(SOURCES))
        if sources and layer_of_folder(relative) is None:
            loose.append(relative or ".")
            continue
        for name in sources:
            path = f"{relative}/{name}" if relative else name
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    match = INCLUDE.match(text)
                    if not match:
                        continue
                    target = resolve(app, relative, match.group(1))
                    if target is not None and layer_of_folder(os.path.dirname(target)) is not None:
                        includes.append((path, number, match.group(1), target))
    return includes, loose


def layer_of_file(path):
    return layer_of_folder(os.path.dirname(path))


def back_arrows(includes):
    """Every include that runs up: (file, line, header, from layer, to layer)."""
    found = []
    for path, number, header, target in includes:
        source, to = layer_of_file(path), layer_of_file(target)
        if RANK[to] > RANK[source]:
            found.append((path, number, header, source, to))
    return found


def folder_arrows(includes):
    """Includes counted by pair of folders: {(from folder, to folder): count}, a folder's own left out."""
    pairs = collections.Counter()
    for path, _, _, target in includes:
        source, to = os.path.dirname(path), os.path.dirname(target)
        if source != to:
            pairs[(source, to)] += 1
    return pairs


def runs_up(source_folder, target_folder):
    return RANK[layer_of_folder(target_folder)] > RANK[layer_of_folder(source_folder)]


def main(argv):
    app = APP
    if "--root" in argv:
        app = os.path.abspath(argv[argv.index("--root") + 1])
    includes, loose = scan(app)
    arrows = back_arrows(includes)
    folders = folder_arrows(includes)
    if "--count" in argv:
        pairs = collections.Counter((a[3], a[4]) for a in arrows)
        for (source, target), count in sorted(pairs.items(), key=lambda p: (-p[1], p[0])):
            print(f"{count:4d}  {source} -> {target}")
        print(f"{len(arrows):4d}  in all")
        return 0
    if "--folders" in argv:
        for (source, target), count in sorted(folders.items()):
            mark = "  runs up" if runs_up(source, target) else ""
            print(f"{count:4d}  {source} -> {target}{mark}")
        up = sum(1 for source, target in folders if runs_up(source, target))
        print(f"{len(folders):4d}  folder arrows, {up} running up")
        return 0
    for path, number, header, source, target in arrows:
        print(f"Src/fennic/{path}:{number}: includes {header}: {source} may not include {target}")
    for (source, target), count in sorted(folders.items()):
        if runs_up(source, target):
            print(f"Src/fennic/{source}/ -> {target}/: {count} includes run up from "
                  f"{layer_of_folder(source)} to {layer_of_folder(target)}")
    for folder in loose:
        print(f"Src/fennic/{folder}/: holds sources of no layer (add the folder to a layer in scripts/check_layers.py)")
    if arrows or loose:
        return 1
    print("layers: every include and every folder arrow runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
