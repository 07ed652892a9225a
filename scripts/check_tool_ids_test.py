#!/usr/bin/env python3
"""The tool id check on small trees: which ways of writing a tool id it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_tool_ids.py")

# Each case: its name, a product source's text, and whether the check passes.
CASES = [
    ("a named id passes", "if (pTool->GetType() == ToolTypeId::Boolean) {}", True),
    ("a constant named for a tool type", "constexpr int kPrintToolType = 504;", False),
    ("a constant named for a tool", "constexpr unsigned kFaceSelectionTool = 2;", False),
    ("a getter compared with a number", "bool b = pNode->GetToolType() == 10;", False),
    ("a number compared with a getter", "bool b = 39 != m_pTools->GetActiveToolType();", False),
    ("a tool started by its number", "pManager->ActivateTool(2, vObjects, nullptr);", False),
    ("a numeric case of a switch on the type",
     "switch (pTool->GetType()) {\ncase 10:\n    break;\ndefault:\n    break;\n}", False),
    ("a numeric case of another switch passes", "switch (nKey) {\ncase 10:\n    break;\n}", True),
    ("numbers in comments pass", "// pTool->GetType() == 39 once\n/* constexpr int kMakeTool = 505; */", True),
    ("other constants pass", "constexpr int kToolTipMilliseconds = 8000;", True),
]


class ToolIdCheckTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as stream:
                    stream.write(text + "\n")
            return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)

    def test_cases(self):
        for name, text, passes in CASES:
            with self.subTest(name):
                result = self.run_check({"Src/fennic/qtui/Some.cpp": text})
                self.assertEqual(result.returncode == 0, passes, result.stdout)
                if not passes:
                    self.assertIn("Src/fennic/qtui/Some.cpp:", result.stdout)

    def test_the_id_header_and_tests_may_write_numbers(self):
        result = self.run_check({"Src/libmeshtools/Core/ToolTypeIds.h": "constexpr int kPrintToolType = 504;",
                                 "Src/fennic/tests/prx/SomeTest.cpp": "EXPECT_TRUE(pTool->GetType() == 504);"})
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
