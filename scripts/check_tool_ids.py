#!/usr/bin/env python3
"""Checks that no product source writes a tool type id as a number.

Every tool type id is named in Src/libmeshtools/Core/ToolTypeIds.h, the one
place its number is written (the numbers are stored in scene files and
settings). Elsewhere, outside tests, a number that stands for a tool type is
refused in these forms:

    const int kPrintToolType = 504;          a constant whose name says tool type
    pTool->GetType() == 39                   a type getter compared with a number
    39 != GetActiveToolType()
    pManager->ActivateTool(2, ...)           a tool started by its number
    switch (pTool->GetType()) { case 10: ... a case of a switch on a type getter

    python3 scripts/check_tool_ids.py             check Src/ and fabrication/
    python3 scripts/check_tool_ids.py --root DIR  check another tree

Exits 1, listing each place, when a tool type id is written as a number.
"""

import argparse
import os
import re
import sys

ID_HEADER = "ToolTypeIds.h"
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
GETTER = r"(?:GetType|GetToolType|GetActiveToolType|GetTopToolType|GetTypeID|TypeID)\s*\(\s*\)"
PATTERNS = [
    re.compile(r"\b(?:const|constexpr)\s+(?:static\s+)?(?:int|unsigned|int32_t|uint32_t)\s+"
               r"(\w*(?:ToolType|ToolTypeId|ToolId|ToolID)\w*|k\w*Tool)\s*=\s*\d+"),
    re.compile(GETTER + r"\s*(?:==|!=)\s*\d+"),
    re.compile(r"\b\d+\s*(?:==|!=)\s*(?:\w+\s*(?:->|\.)\s*)*" + GETTER),
    re.compile(r"\b(?:ActivateTool|CanActivateTool)\s*\(\s*\d+\s*[,)]"),
]
SWITCH = re.compile(r"\bswitch\s*\((?:[^()]|\([^()]*\))*" + GETTER + r"\s*\)")
CASE_NUMBER = re.compile(r"\bcase\s+\d+\s*:")


def strip_comments(text):
    # Keeps line breaks, so that line numbers stay right.
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def switch_cases(text):
    """Line offsets of numeric cases inside switches on a tool type getter."""
    for match in SWITCH.finditer(text):
        start = text.find("{", match.end())
        if start < 0:
            continue
        depth, end = 0, start
        for end in range(start, len(text)):
            if text[end] == "{":
                depth += 1
            elif text[end] == "}":
                depth -= 1
                if depth == 0:
                    break
        for case in CASE_NUMBER.finditer(text, start, end):
            yield case.start()


def check_file(path, shown):
    with open(path, encoding="utf-8", errors="replace") as stream:
        text = strip_comments(stream.read())
    found = []
    for pattern in PATTERNS:
        for match in pattern.finditer(text):
            found.append(match.start())
    found.extend(switch_cases(text))
    lines = text.split("\n")
    report = []
    for offset in sorted(set(found)):
        line = text.count("\n", 0, offset)
        report.append(f"{shown}:{line + 1}: a tool type id written as a number: {lines[line].strip()}")
    return report


def product_sources(root):
    for top in ("Src", "fabrication", "usage_capture", "print3d_bridge"):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "build"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES) and name != ID_HEADER:
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    report = []
    for path, shown in product_sources(args.root):
        report.extend(check_file(path, shown))
    for line in report:
        print(line)
    if report:
        print(f"tool ids: {len(report)} written as numbers; name them from Src/libmeshtools/Core/{ID_HEADER}")
        return 1
    print("tool ids: every tool type id outside tests is named")
    return 0


if __name__ == "__main__":
    sys.exit(main())
