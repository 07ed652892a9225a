#!/usr/bin/env python3
"""The test command's timing line (scripts/test.sh) when a phase fails: each
phase gives the time it ran, the failed one too. And the commands that
configure a tree (test.sh, run.sh, bench.sh, release-tree.sh) in a clone whose
path the build tools cannot take: they say so at once, naming the character,
start nothing and write nothing.

The script runs in a folder of its own with stand-ins for the programs it
starts (setup, cmake, ninja, ctest, xvfb-run) and for the clock: `date +%s`
reads a counter that only the stand-ins move, each by the seconds its step
"takes", so that the line's figures are exact.

  test_command_test.py [--work DIR]   DIR (default: the current folder) holds
                                      the stand-ins, which must be able to run
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test.sh")
WORK = os.getcwd()

# Each stand-in moves the clock by its step's seconds, then fails when the
# case says its step fails (FAIL).
STAND_INS = {
    "date": r'''#!/bin/sh
cat "$CLOCK"
''',
    "setup.sh": r'''#!/bin/sh
tick() { echo $(( $(cat "$CLOCK") + $1 )) > "$CLOCK"; }
tick 7
[ "$FAIL" != setup ]
''',
    "cmake": r'''#!/bin/sh
tick() { echo $(( $(cat "$CLOCK") + $1 )) > "$CLOCK"; }
case " $* " in
  *" --build build/tsan "*) tick 2 ;;
  *" --build "*) tick 40; [ "$FAIL" != build ] ;;
  *" build/tsan "*) tick 5; [ "$FAIL" != tsan ] ;;
  *) tick 3; mkdir -p build/test && : > build/test/fuzz-targets.txt ;;
esac
''',
    "ninja": "#!/bin/sh\n",
    "ctest": r'''#!/bin/sh
tick() { echo $(( $(cat "$CLOCK") + $1 )) > "$CLOCK"; }
case " $* " in
  *" -N "*) echo "  Test  #1: probe_tests" ;;
  *) tick 9; [ "$FAIL" != tests ] ;;
esac
''',
    "xvfb-run": r'''#!/bin/sh
while [ $# -gt 0 ]; do
  case $1 in
    -a) shift ;;
    -s) shift 2 ;;
    *) break ;;
  esac
done
exec "$@"
''',
}

# Each case: its name, the script's arguments, the step that fails, and the
# figures of the timing line (setup, build, fuzz, thread sanitizer, tests,
# total).
CASES = [
    ("the whole run, its build failing", [], "build", (7, 43, 0, 0, 0, 50)),
    ("the whole run, its setup failing", [], "setup", (7, 0, 0, 0, 0, 7)),
    ("the whole run, its thread-sanitizer tree failing to configure", [], "tsan", (7, 43, 0, 5, 0, 55)),
    ("the whole run, a test failing", [], "tests", (7, 43, 0, 7, 9, 66)),
    ("named programs, their build failing", ["probe_tests"], "build", (0, 40, 0, 0, 0, 40)),
    ("named programs, a test failing", ["probe_tests"], "tests", (0, 40, 0, 0, 9, 49)),
    ("named programs in a fresh tree, its setup failing", ["probe_tests"], "setup", (7, 0, 0, 0, 0, 7)),
]

TIMING = re.compile(r"^timing: setup (\d+)s, build (\d+)s, fuzz (\d+)s, thread sanitizer (\d+)s, "
                    r"tests (\d+)s, total (\d+)s, cache off$", re.M)


class StandInTest(unittest.TestCase):
    """The stand-ins are found through PATH, which the system splits at every
    colon: below a folder whose path holds one they cannot be put there."""

    def setUp(self):
        if ":" in WORK:
            self.skipTest(f"'{WORK}' holds a ':' (colon), where PATH ends a folder: the stand-ins cannot be found")


class TimingLineTest(StandInTest):
    def run_case(self, arguments, fail, fresh):
        with tempfile.TemporaryDirectory(dir=WORK) as root:
            os.makedirs(os.path.join(root, "scripts"))
            shutil.copy(SCRIPT, os.path.join(root, "scripts", "test.sh"))
            shutil.copy(os.path.join(os.path.dirname(SCRIPT), "clone-path.sh"), os.path.join(root, "scripts"))
            bin_dir = os.path.join(root, "bin")
            os.makedirs(bin_dir)
            for name, text in STAND_INS.items():
                path = os.path.join(root, "scripts", name) if name == "setup.sh" else os.path.join(bin_dir, name)
                with open(path, "w") as stream:
                    stream.write(text)
                os.chmod(path, 0o755)
            with open(os.path.join(root, "scripts", "check_layers.py"), "w") as stream:
                stream.write("")
            if not fresh:
                os.makedirs(os.path.join(root, "build", "test"))
                with open(os.path.join(root, "build", "test", "CMakeCache.txt"), "w") as stream:
                    stream.write("CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/clang++-14\n")
            clock = os.path.join(root, "clock")
            with open(clock, "w") as stream:
                stream.write("1000\n")
            environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], CLOCK=clock, FAIL=fail,
                               CCACHE_DISABLE="1", FENNIC_JOBS="1")
            run = subprocess.run(["bash", os.path.join(root, "scripts", "test.sh"), *arguments], env=environment,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
            return run

    def test_every_phase_gives_its_time(self):
        for name, arguments, fail, figures in CASES:
            with self.subTest(name):
                run = self.run_case(arguments, fail, fresh="fresh" in name)
                self.assertNotEqual(run.returncode, 0, run.stdout)
                found = TIMING.findall(run.stdout)
                self.assertEqual(len(found), 1, run.stdout)
                self.assertEqual(tuple(int(n) for n in found[0]), figures, run.stdout)


# The commands, and the characters of a path they refuse with the name they
# give it.
COMMANDS = [["test.sh"], ["test.sh", "probe_tests"], ["run.sh"], ["bench.sh"], ["release-tree.sh"]]
REFUSED = [('"', "double quote"), (";", "semicolon"), ("\n", "line break")]
SCRIPTS = ["test.sh", "run.sh", "bench.sh", "release-tree.sh", "clone-path.sh"]
# Every program the commands would start first records that it was started.
STARTED = ["cmake", "ninja", "ctest", "xvfb-run", "apt-get", "sudo", "python3"]


class RefusedFolderTest(StandInTest):
    def refused(self, command, clone_name, build_link=None):
        with tempfile.TemporaryDirectory(dir=WORK) as top:
            parent = os.path.join(top, "folders")
            clone = os.path.join(parent, clone_name, "Fennic")
            os.makedirs(os.path.join(clone, "scripts"))
            for name in SCRIPTS:
                shutil.copy(os.path.join(os.path.dirname(SCRIPT), name), os.path.join(clone, "scripts", name))
            started = os.path.join(top, "started")
            os.makedirs(started)
            bin_dir = os.path.join(top, "bin")
            os.makedirs(bin_dir)
            for name in STARTED + ["setup.sh"]:
                path = os.path.join(clone, "scripts", name) if name == "setup.sh" else os.path.join(bin_dir, name)
                with open(path, "w") as stream:
                    stream.write(f'#!/bin/sh\n: > "$STARTED/{name}"\n')
                os.chmod(path, 0o755)
            if build_link is not None:
                target = os.path.join(parent, build_link)
                os.makedirs(target)
                os.symlink(target, os.path.join(clone, "build"))
            before = sorted(os.listdir(parent))
            clone_before = sorted(os.listdir(clone))
            environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], STARTED=started,
                               CCACHE_DISABLE="1", FENNIC_JOBS="1")
            run = subprocess.run(["bash", os.path.join(clone, "scripts", command[0]), *command[1:]], env=environment,
                                 cwd=top, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
            self.assertEqual(sorted(os.listdir(started)), [], run.stdout)
            self.assertEqual(sorted(os.listdir(parent)), before, run.stdout)
            self.assertEqual(sorted(os.listdir(clone)), clone_before, run.stdout)
            if build_link is not None:
                self.assertEqual(os.listdir(os.path.join(parent, build_link)), [], run.stdout)
            return run

    def test_a_clone_whose_path_the_build_tools_cannot_take_is_refused_at_once(self):
        for character, name in REFUSED:
            for command in COMMANDS:
                for where in ("the clone's folder", "the folder build/ links to"):
                    with self.subTest(command=command, character=name, where=where):
                        strange = f"Bob{character}s models"
                        if where == "the clone's folder":
                            run = self.refused(command, strange)
                        else:
                            run = self.refused(command, "Bob", build_link=strange)
                        self.assertNotEqual(run.returncode, 0, run.stdout)
                        self.assertIn(name, run.stdout)
                        self.assertIn("cannot take", run.stdout)


class LinkedBuildTest(StandInTest):
    """A build/ that links to another folder: each tree is configured where
    it really is, so that the paths CMake writes (AUTOMOC's includes among
    them) are read from there as the compiler reads them."""

    def test_the_trees_are_configured_where_build_really_is(self):
        commands = [(["test.sh", "probe_tests"], "test"), (["release-tree.sh"], "release")]
        for command, tree in commands:
            with self.subTest(command=command), tempfile.TemporaryDirectory(dir=WORK) as top:
                clone = os.path.join(top, "clone")
                os.makedirs(os.path.join(clone, "scripts"))
                for name in SCRIPTS:
                    shutil.copy(os.path.join(os.path.dirname(SCRIPT), name), os.path.join(clone, "scripts", name))
                elsewhere = os.path.join(top, "other disk", "fennic-build")
                os.makedirs(elsewhere)
                os.symlink(elsewhere, os.path.join(clone, "build"))
                bin_dir = os.path.join(top, "bin")
                os.makedirs(bin_dir)
                calls = os.path.join(top, "calls")
                for name in STARTED + ["setup.sh"]:
                    path = os.path.join(clone, "scripts", name) if name == "setup.sh" else os.path.join(bin_dir, name)
                    with open(path, "w") as stream:
                        # The configure fails: nothing after it matters here.
                        stream.write(f'#!/bin/sh\necho "{name} $*" >> "$CALLS"\n[ {name} != cmake ]\n')
                    os.chmod(path, 0o755)
                environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], CALLS=calls,
                                   CCACHE_DISABLE="1", FENNIC_JOBS="1")
                run = subprocess.run(["bash", os.path.join(clone, "scripts", command[0]), *command[1:]],
                                     env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     timeout=60)
                with open(calls) as stream:
                    configures = [line for line in stream.read().splitlines() if line.startswith("cmake -S")]
                self.assertEqual(len(configures), 1, run.stdout)
                self.assertIn(f" -B {os.path.realpath(elsewhere)}/{tree} ", configures[0] + " ", run.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.getcwd())
    known, rest = parser.parse_known_args()
    WORK = known.work
    unittest.main(argv=[sys.argv[0], *rest])
