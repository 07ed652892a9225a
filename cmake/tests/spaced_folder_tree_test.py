#!/usr/bin/env python3
"""The tree configured and partly built in a folder whose path holds spaces,
letters outside ASCII and the characters a shell or the loader reads (`'`,
`$`, `&`, a tab, `:`), as a user's clone may be (`Mes modèles/Bob's $HOME &
co:2/Fennic ü`), its build/ a link to a folder elsewhere (another disk):
what takes the tree's paths there must take them whole.

A copy of the source tree (without build/ and .git/) is configured with the
options of the tree that runs this check, in build/ of the copy, a link, then:
- the probe program is built: its compile goes through the shared GoogleTest
  header (cmake/pch-compile.sh reads the header's dependency file, where a
  space in a path is quoted and a tab is not) and fennic_tree_paths' forced
  include, and its two sources through a unity batch, which includes them
  from where the build folder really is;
- the tree's own custom commands (the grammar rules, the generated help
  documents and models) run as the build would run them, and must write what
  they declare; then the commands run after linking (copies beside programs);
- the probe's own ctest entry runs: it reads its folder through the tree paths
  and its leak suppressions through its entry's sanitizer options, and the
  loader finds the probe's shared library through its RUNPATH (split at
  every colon);
- the probe runs once with each sanitizer option string that a ctest entry of
  that tree sets (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS): an unquoted path
  in one ends its value at the space, and the sanitizer stops the program.

  spaced_folder_tree_test.py --source DIR --work DIR --cmake CMAKE --ctest CTEST
                             --ninja NINJA -- -DVAR=VALUE...
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

PROBE = "fennic_path_probe"
# Outputs of custom commands that must be among those run, relative to the
# build folder: the grammar rules' and the generated models'.
CUSTOM_OUTPUTS = ["fabrication/amf/generated/exp_parse.cpp", "fabrication/amf/generated/exp_lex.cpp",
                  "Src/fennic/generated/fennic/models/sphere.obj"]
# CMake's own steps (its regeneration, the moc step of Qt's code generators,
# the depfile rewriting of its generators) and the compiled headers' check,
# which every build runs (the probe's too), are not run again here; nor the
# commands of CMake's own targets (test, install, edit_cache: outputs named
# *.util). CMake's resource step (AUTORCC) is run: it named its settings file
# unquoted.
CMAKE_STEPS = re.compile(r"--regenerate-during-build|cmake_autogen|cmake_transform_depfile|pch-check\.sh")
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")


class Failed(Exception):
    pass


def run(command, what, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        raise Failed(f"{what} failed (exit {result.returncode}):\n{result.stdout[-6000:]}")
    return result.stdout


def unescaped(text):
    """TEXT of a ninja build file as it is meant: `$$`, `$ ` and `$:` stand
    for `$`, a space and a colon."""
    return re.sub(r"\$([$ :])", r"\1", text)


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

    folder = os.path.join(args.work, "Mes modèles", "Bob's $HOME & co:2\tx")
    source = os.path.join(folder, "Fennic ü")
    # build/ of the clone links to a folder at another depth.
    elsewhere = os.path.join(args.work, "other disk", "builds", "fennic-build")
    build = os.path.join(source, "build", "test ü")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(elsewhere)
    steps = []

    def step(name, action):
        start = time.monotonic()
        action()
        steps.append(f"{name} {time.monotonic() - start:.1f}s")

    step("copy", lambda: copy_source(args.source, source))
    os.symlink(elsewhere, os.path.join(source, "build"))
    step("configure", lambda: run([args.cmake, "-S", source, "-B", build, "-G", "Ninja", *args.options],
                                  "configuring the tree", env=environment))
    step("build", lambda: run([args.cmake, "--build", build, "-j", "2", "--target", PROBE],
                              "building " + PROBE, env=environment))

    def custom_commands():
        # Only the commands themselves: the build would first build every
        # library their targets depend on. The build file names each
        # command's outputs; ninja gives the command as it runs it.
        with open(os.path.join(build, "build.ninja"), encoding="utf-8") as stream:
            lines = stream.read().splitlines()
        ran = set()
        for number, line in enumerate(lines):
            match = re.match(r"^build (.+?)(?<!\$): CUSTOM_COMMAND\b", line)
            if not match:
                continue
            # Explicit outputs, then `|` and the implicit ones (which CMake
            # may name from ${cmake_ninja_workdir}, the build folder).
            outputs = [unescaped(o).replace("${cmake_ninja_workdir}", "")
                       for o in re.split(r"(?<!\$) ", match.group(1)) if o and o != "|"]
            if outputs[0].endswith(".util"):
                continue
            commands = run([args.ninja, "-C", build, "-t", "commands", outputs[0]], "listing the rule of " + outputs[0])
            command = commands.strip().splitlines()[-1]
            if CMAKE_STEPS.search(command):
                continue
            run(["sh", "-c", command], "the rule of " + outputs[0], cwd=build, env=environment)
            for output in outputs:
                if not os.path.exists(os.path.join(build, output)):
                    raise Failed(f"the rule of {outputs[0]} did not write {output}:\n{command}")
                ran.add(os.path.relpath(os.path.join(build, output), build))
        missing = [o for o in CUSTOM_OUTPUTS if o not in ran]
        if missing:
            raise Failed("no custom command writes " + ", ".join(missing))
        # The commands run after a target is linked (POST_BUILD), alone.
        after_link = 0
        for line in lines:
            match = re.match(r"^  (POST_BUILD|PRE_LINK) = (.*)$", line)
            if match and match.group(2) != ":":
                run(["sh", "-c", unescaped(match.group(2))], "a command run after linking", cwd=build,
                    env=environment)
                after_link += 1
        if after_link == 0:
            raise Failed("no command is run after linking: nothing was checked")
        steps.append(f"{len(ran)} outputs, {after_link} after linking")

    step("custom commands", custom_commands)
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
