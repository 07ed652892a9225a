#!/usr/bin/env python3
"""The program answers --help and --version on its own, without a display,
and exits 0; other arguments still start the program (which, without a
display, says so and exits 1)."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv.pop(1)


def run(*arguments):
    with tempfile.TemporaryDirectory() as home:
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        environment.pop("_HLVD_ROOT", None)
        result = subprocess.run([PROGRAM, *arguments], env=environment, cwd=home, capture_output=True,
                                text=True, timeout=120)
        # Nothing of the program's own folders is made for an answer.
        made = sorted(os.listdir(home))
    return result, made


class CommandLineTest(unittest.TestCase):
    def test_version_prints_one_line_and_exits_0(self):
        result, made = run("--version")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"^Fennic \d+\.\d+\.\d+\n$")
        self.assertEqual(made, [])

    def test_help_prints_usage_and_exits_0(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                result, made = run(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("Usage: fennic "), result.stdout)
                for word in ("--print", "LANTHORN_EDITION", "--version", ".fnx", ".stl"):
                    self.assertIn(word, result.stdout)
                self.assertEqual(made, [])

    def test_help_wins_over_a_file_to_open(self):
        result, _ = run("--help", "model.stl")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Usage: fennic", result.stdout)

    def test_other_arguments_still_start_the_program(self):
        for arguments in (["model.stl"], ["--print"], ["--versions"], []):
            with self.subTest(arguments=arguments):
                result, _ = run(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertIn("needs a display", result.stderr)
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
