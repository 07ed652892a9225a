#!/usr/bin/env python3
"""The tree configured and partly built in a folder whose path holds spaces and
letters outside ASCII, as a user's clone may be (`Mes modèles/Fennic ü`): what
takes the tree's paths there must take them whole.

A copy of the source tree (without build/ and .git/) is configured with the
options of the tree that runs this check, then:
- the probe program is built: its compile goes through the shared GoogleTest
  header (cmake/pch-compile.sh reads the header's dependency file, where a
  space in a path is quoted) and fennic_tree_paths' forced include;
- the grammar rules (bison, flex) run as the build would run them;
- the probe's own ctest entry runs: it reads its folder through the tree paths
  and its leak suppressions through its entry's sanitizer options;
- the probe runs once with each sanitizer option string that a ctest entry of
  that tree sets (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS): an unquoted path
  in one ends its value at the space, and the sanitizer stops the program.

  spaced_folder_tree_test.py --source DIR --work DIR --cmake CMAKE --ctest CTEST
                             --ninja NINJA -- -DVAR=VALUE...
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

PROBE = "fennic_path_probe"
# The generated sources of the grammar rules, relative to the build folder.
GRAMMAR_OUTPUTS = ["fabrication/amf/generated/exp_parse.cpp", "fabrication/amf/generated/exp_lex.cpp"]
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")


class Failed(Exception):
    pass


def run(command, what, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        raise Failed(f"{what} failed (exit {result.returncode}):\n{result.stdout[-6000:]}")
    return result.stdout


def copy_source(source, copy):
    top = os.path.realpath(source)

    def ignored(folder, names):
        return [n for n in names if os.path.realpath(folder) == top and n in ("build", ".git")]

    shutil.copytree(source, copy, symlinks=True, ignore=ignored)


def main():
    parser = argparse.ArgumentParser()
    for name in ("source", "work", "cmake", "ctest", "ninja"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    # The compiler cache's log of the test command's own compiles.
    environment = {k: v for k, v in os.environ.items() if k != "CCACHE_STATSLOG"}

    folder = os.path.join(args.work, "Mes modèles")
    source = os.path.join(folder, "Fennic ü")
    build = os.path.join(folder, "build ü")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(folder)
    steps = []

    def step(name, action):
        start = time.monotonic()
        action()
        steps.append(f"{name} {time.monotonic() - start:.1f}s")

    step("copy", lambda: copy_source(args.source, source))
    step("configure", lambda: run([args.cmake, "-S", source, "-B", build, "-G", "Ninja", *args.options],
                                  "configuring the tree", env=environment))
    step("build", lambda: run([args.cmake, "--build", build, "-j", "2", "--target", PROBE],
                              "building " + PROBE, env=environment))

    def grammar_rules():
        # Only the rules' own commands: the build would first build every
        # library the grammar's library depends on.
        for output in GRAMMAR_OUTPUTS:
            commands = run([args.ninja, "-C", build, "-t", "commands", output], "listing the rule of " + output)
            run(["sh", "-c", commands.strip().splitlines()[-1]], "the rule of " + output, cwd=build, env=environment)
            if not os.path.isfile(os.path.join(build, output)):
                raise Failed(f"the rule of {output} did not write it")

    step("grammars", grammar_rules)
    step("probe entry", lambda: run([args.ctest, "--test-dir", build, "-R", f"^{PROBE}$", "--output-on-failure"],
                                    "the probe's ctest entry", env=environment))

    def option_strings():
        listing = json.loads(run([args.ctest, "--test-dir", build, "--show-only=json-v1"], "listing the entries"))
        program = None
        values = {}
        for test in listing["tests"]:
            if test["name"] == PROBE:
                program = next(word for word in test["command"] if word.endswith("/" + PROBE))
            for entry in next((p["value"] for p in test.get("properties", []) if p["name"] == "ENVIRONMENT"), []):
                name, _, value = entry.partition("=")
                if name in SANITIZER_OPTIONS:
                    values.setdefault((name, value), test["name"])
        if program is None:
            raise Failed("no ctest entry " + PROBE)
        if not any(name == "LSAN_OPTIONS" for name, _ in values):
            raise Failed("no ctest entry sets LSAN_OPTIONS: nothing was checked")
        for (name, value), test in sorted(values.items()):
            probe_environment = dict(environment)
            probe_environment["ASAN_OPTIONS"] = "detect_leaks=1"
            probe_environment[name] = value
            result = subprocess.run([program, "--gtest_filter=-*"], env=probe_environment, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            if result.returncode != 0 or "Sanitizer" in result.stdout:
                raise Failed(f"{test}: {name}={value} stops a sanitized program (exit {result.returncode}):\n"
                             + result.stdout[-3000:])
        steps.append(f"{len(values)} option strings")

    step("sanitizer options", option_strings)
    # Kept only when the check fails, to be looked into.
    shutil.rmtree(args.work, ignore_errors=True)
    print("spaced folder tree: " + ", ".join(steps))


if __name__ == "__main__":
    try:
        main()
    except Failed as failure:
        print("spaced folder tree: " + str(failure))
        sys.exit(1)
