#!/usr/bin/env python3
"""A tree whose compiled header was made before a header it includes changed
builds again, the compiled header made anew: the package manager replaces a
system header (libc6-dev's <pthread.h>, Qt's) with one of the packaged time,
older than the compiled header, and the build tool, going by times, would
never make it again; every compile against it then failed, or took the old
header's text.

A small tree (pch_tree/) compiles a program against a shared precompiled
header (fennic_target_pch, cmake/FennicOptions.cmake) made of a header of an
-isystem folder of the test's own. For each case the header is changed as
the case says, its time set older than the compiled header's, the program's
source touched (as a pull would), and the tree built again: the build must
pass and the program print the new header's value. A further build leaves the
compiled header as it is.

  pch_header_update_test.py --work DIR --cmake CMAKE -- -DVAR=VALUE...
"""

import argparse
import os
import shutil
import sys

# The spaced-folder check's way of running a step and failing with its output.
from spaced_folder_tree_test import Failed, run

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pch_tree")
CMAKE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = "pch_probe_system.h"
PCH = "CMakeFiles/fennic_pch_probe.dir/cmake_pch.hxx"

# Each case: its name, whether the tree compiles through ccache, how the
# header is changed ("replaced": a new file renamed over it, as the package
# manager does; "edited": written in place), and the new header's text.
CASES = [
    ("through ccache, replaced by a longer header", True, "replaced",
     "#pragma once\n// Updated.\ninline int pch_probe_value() { return 22; }\n"),
    ("without a compiler cache, edited in place to the same size", False, "edited",
     "#pragma once\n// Original\ninline int pch_probe_value() { return 2; }\n"),
]
NINJA_PATH_ENDS = ("'", "&", "\t", '"', ";", "|", "<", ">", "*", "?", "`", "\\")
ORIGINAL = "#pragma once\n// Original\ninline int pch_probe_value() { return 1; }\n"


def compiled_header(build):
    folder = os.path.join(build, os.path.dirname(PCH))
    names = [n for n in os.listdir(folder) if n.startswith("cmake_pch.hxx.") and n.endswith(("pch", ".gch"))]
    if len(names) != 1:
        raise Failed(f"no single compiled header in {folder}: {sorted(os.listdir(folder))}")
    return os.path.join(folder, names[0])


def check(work, cmake, options, name, cached, how, text):
    case = os.path.join(work, name.replace(" ", "_").replace(",", ""))
    source = os.path.join(case, "source")
    system = os.path.join(case, "system")
    build = os.path.join(case, "build")
    shutil.copytree(TREE, source)
    os.makedirs(system)
    header = os.path.join(system, HEADER)
    with open(header, "w") as stream:
        stream.write(ORIGINAL)
    configure = [cmake, "-S", source, "-B", build, "-G", "Ninja", f"-DFENNIC_CMAKE_DIR={CMAKE_DIR}",
                 f"-DPCH_PROBE_SYSTEM_DIR={system}", *options]
    if not cached:
        configure.append("-DCCACHE_PROGRAM=")
    run(configure, "configuring the tree")
    run([cmake, "--build", build], "the first build")
    program = os.path.join(build, "pch_probe")
    if run([program], "the program").strip() != "1":
        raise Failed("the first build's program does not print 1")

    pch = compiled_header(build)
    made = os.stat(pch).st_mtime
    packaged = made - 3600
    if how == "replaced":
        with open(header + ".new", "w") as stream:
            stream.write(text)
        os.utime(header + ".new", (packaged, packaged))
        os.rename(header + ".new", header)
    else:
        with open(header, "w") as stream:
            stream.write(text)
        os.utime(header, (packaged, packaged))
    os.utime(os.path.join(source, "main.cpp"))
    run([cmake, "--build", build], "the build after the header changed")
    expected = text.split("return ")[1].split(";")[0]
    printed = run([program], "the program").strip()
    if printed != expected:
        raise Failed(f"after the header changed the program prints {printed}, not {expected}: "
                     "it was compiled against the old header")
    # Ninja 1.11 ends a path of a dependency file at these: where the tree's
    # paths hold one, every build compiles again what depends on such a path.
    ended = [c for c in NINJA_PATH_ENDS if c in case]
    if ended:
        print(f"pch header update: {name}: not checked that a further build leaves the compiled header alone: "
              f"the path holds {', '.join(repr(c) for c in ended)}, where ninja ends a path of a dependency file")
        return
    made = os.stat(pch).st_mtime_ns
    run([cmake, "--build", build], "the build after that")
    if os.stat(pch).st_mtime_ns != made:
        raise Failed("a build with nothing changed made the compiled header again")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failures = []
    for name, cached, how, text in CASES:
        try:
            check(args.work, args.cmake, args.options, name, cached, how, text)
            print(f"pch header update: {name}: ok")
        except Failed as failure:
            failures.append(f"{name}: {failure}")
    for failure in failures:
        print("pch header update: " + failure)
    if failures:
        sys.exit(1)
    # Kept only when a case fails, to be looked into.
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
