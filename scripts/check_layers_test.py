#!/usr/bin/env python3
"""The layer check on small trees laid out as Src/fennic: which includes and folders it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# Each case: its name, the tree's files with their includes, whether the check passes,
# and a text its report must hold.
CASES = [
    ("start-up including the window passes",
     {"sys/startup/fcSetup.cpp": ["qtui/mainwindow/MainWindow.h", "libgui/toolui/ToolUI.h"],
      "qtui/mainwindow/MainWindow.h": ["sys/Config.h"], "libgui/toolui/ToolUI.h": [], "sys/Config.h": []},
     True, "every include and every folder arrow runs down"),
    # The old layout: start-up files loose among the bottom layer's.
    ("a start-up file loose in sys/ is of the bottom layer",
     {"sys/fcSetup.cpp": ["libgui/toolui/ToolUI.h"], "libgui/toolui/ToolUI.h": []},
     False, "Src/fennic/sys/ -> libgui/toolui/: 1 includes run up from sys to libgui"),
    ("the bottom layer including start-up",
     {"sys/Config.cpp": ["sys/startup/Startup.h"], "sys/startup/Startup.h": []},
     False, "sys/Config.cpp:1: includes sys/startup/Startup.h: sys may not include start-up"),
    ("an include found beside the file counts as well",
     {"sys/Config.cpp": ["startup/Startup.h"], "sys/startup/Startup.h": []},
     False, "sys may not include start-up"),
    ("a folder inside a layer's folder is of that layer",
     {"sys/analytics/gaManager.cpp": ["sys/Config.h", "core/Texture.h"], "sys/Config.h": [], "core/Texture.h": []},
     False, "Src/fennic/sys/analytics/ -> core/: 1 includes run up from sys to core"),
    ("a folder of sources in no layer",
     {"widgets/Slider.cpp": ["sys/Config.h"], "sys/Config.h": []},
     False, "Src/fennic/widgets/: holds sources of no layer"),
    ("tests and headers from outside the application are not checked",
     {"tests/sys/ConfigTest.cpp": ["qtui/mainwindow/MainWindow.h"], "qtui/mainwindow/MainWindow.h": [],
      "sys/Config.cpp": ["Core/ToolTypeTable.h", "base/DebugAssert.h"]},
     True, "every include and every folder arrow runs down"),
]


def make_tree(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.writelines(f'#include "{header}"\n' for header in includes)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, passes, text in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                run = subprocess.run([sys.executable, CHECK, "--root", root],
                                     capture_output=True, text=True, check=False)
                self.assertEqual(run.returncode, 0 if passes else 1, run.stdout + run.stderr)
                self.assertIn(text, run.stdout)

    def test_folder_arrows_are_counted_and_marked(self):
        files = {"sys/startup/main.cpp": ["qtui/mainwindow/MainWindow.h", "qtui/mainwindow/Panels.h"],
                 "qtui/mainwindow/MainWindow.h": [], "qtui/mainwindow/Panels.h": [],
                 "sys/Log.cpp": ["libgui/ToolUI.h"], "libgui/ToolUI.h": []}
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            run = subprocess.run([sys.executable, CHECK, "--root", root, "--folders"],
                                 capture_output=True, text=True, check=True)
        self.assertIn("   2  sys/startup -> qtui/mainwindow\n", run.stdout)
        self.assertIn("   1  sys -> libgui  runs up\n", run.stdout)
        self.assertIn("   2  folder arrows, 1 running up", run.stdout)


if __name__ == "__main__":
    unittest.main()
