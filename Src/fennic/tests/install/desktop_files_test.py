#!/usr/bin/env python3
"""The desktop entry, the metainfo and the file types pass the desktop's own
validators, agree with each other and with the program (its version, the
file types it opens); the manual page formats without warnings."""

import configparser
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

PROGRAM, DESKTOP_DIR = sys.argv.pop(1), sys.argv.pop(1)
MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
# The names the program opens when one is its last argument (IsStartupFileName
# in sys/startup/Startup.cpp): a desktop that hands such a file to it must know it.
OPENED_AT_START = [".fnx", ".stl", ".obj", ".ply", ".off", ".amf"]


def desktop_entry():
    parser = configparser.RawConfigParser(delimiters=("=",))
    parser.optionxform = str
    parser.read(os.path.join(DESKTOP_DIR, "fennic.desktop"))
    return parser["Desktop Entry"]


def program_version():
    result = subprocess.run([PROGRAM, "--version"], capture_output=True, text=True, timeout=120,
                            env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
    return result.stdout.split()[-1]


class DesktopFilesTest(unittest.TestCase):
    def test_desktop_entry_is_valid(self):
        result = subprocess.run(["desktop-file-validate", os.path.join(DESKTOP_DIR, "fennic.desktop")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Hints count too: a clean entry has none.
        self.assertEqual(result.stdout.strip(), "")

    def test_metainfo_is_valid(self):
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain",
                                 os.path.join(DESKTOP_DIR, "fennic.metainfo.xml")], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_entry_opens_one_file_with_the_installed_command(self):
        entry = desktop_entry()
        # The program opens the last argument only: one file, %f.
        self.assertEqual(entry["Exec"], "fennic %f")
        self.assertEqual(entry["Icon"], "fennic")

    def test_every_type_the_entry_names_is_known(self):
        entry_types = [t for t in desktop_entry()["MimeType"].split(";") if t]
        root = ET.parse(os.path.join(DESKTOP_DIR, "fennic-mime.xml")).getroot()
        own = {t.get("type") for t in root.iter(MIME_NS + "mime-type")}
        # The types the shared MIME database already has.
        shared = {"model/stl", "model/obj"}
        self.assertEqual(set(entry_types), own | shared)
        metainfo = ET.parse(os.path.join(DESKTOP_DIR, "fennic.metainfo.xml")).getroot()
        self.assertEqual({m.text for m in metainfo.iter("mediatype")}, set(entry_types))

    def test_no_own_type_duplicates_one_the_shared_database_has(self):
        # Another name for a file the shared database (or another installed
        # package) already types would take those files from the programs
        # that open them by that type.
        root = ET.parse(os.path.join(DESKTOP_DIR, "fennic-mime.xml")).getroot()
        own = {}
        for mime_type in root.iter(MIME_NS + "mime-type"):
            for glob in mime_type.iter(MIME_NS + "glob"):
                own[glob.get("pattern")] = mime_type.get("type")
        # The names newer shared databases give the mesh formats ours types.
        for pattern, shared_name in {"*.off": "model/x-geomview-off", "*.stl": "model/stl",
                                     "*.obj": "model/obj"}.items():
            if pattern in own:
                self.assertEqual(own[pattern], shared_name, pattern)
        packages = "/usr/share/mime/packages"
        for name in sorted(os.listdir(packages)):
            if not name.endswith(".xml") or name == "fennic.xml":
                continue
            for mime_type in ET.parse(os.path.join(packages, name)).getroot().iter(MIME_NS + "mime-type"):
                for glob in mime_type.iter(MIME_NS + "glob"):
                    pattern = glob.get("pattern")
                    with self.subTest(package=name, pattern=pattern):
                        if pattern in own:
                            self.assertEqual(own[pattern], mime_type.get("type"))

    def test_mime_package_knows_scenes_by_name_and_by_content(self):
        with tempfile.TemporaryDirectory() as temp:
            packages = os.path.join(temp, "mime", "packages")
            os.makedirs(packages)
            with open(os.path.join(DESKTOP_DIR, "fennic-mime.xml"), "rb") as source, \
                    open(os.path.join(packages, "fennic.xml"), "wb") as target:
                target.write(source.read())
            result = subprocess.run(["update-mime-database", "-V", os.path.join(temp, "mime")],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn("Error", result.stderr + result.stdout)
            with open(os.path.join(temp, "mime", "globs2")) as stream:
                globs = stream.read()
            for mime_type, pattern in [("application/x-fennic-scene", "*.fnx"), ("model/x-ply", "*.ply"),
                                       ("model/x-geomview-off", "*.off"), ("application/x-amf", "*.amf")]:
                self.assertRegex(globs, re.escape(f":{mime_type}:{pattern}"))
            with open(os.path.join(temp, "mime", "magic"), "rb") as stream:
                magic = stream.read()
            # A scene: the XML text from byte 4, after the 32-bit length.
            self.assertIn(b":application/x-fennic-scene]\n>4=\x00\x05<?xml", magic)

    def test_every_file_the_program_opens_is_offered_to_it(self):
        # The globs of the entry's types, from this package and from the
        # shared database the desktop already has.
        globs = {}
        root = ET.parse(os.path.join(DESKTOP_DIR, "fennic-mime.xml")).getroot()
        for mime_type in root.iter(MIME_NS + "mime-type"):
            globs.setdefault(mime_type.get("type"), set()).update(
                g.get("pattern") for g in mime_type.iter(MIME_NS + "glob"))
        shared = ET.parse("/usr/share/mime/packages/freedesktop.org.xml").getroot()
        for mime_type in shared.iter(MIME_NS + "mime-type"):
            globs.setdefault(mime_type.get("type"), set()).update(
                g.get("pattern") for g in mime_type.iter(MIME_NS + "glob"))
        claimed = set()
        for mime_type in (t for t in desktop_entry()["MimeType"].split(";") if t):
            claimed |= globs.get(mime_type, set())
        help_text = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=120).stdout
        with open(os.path.join(DESKTOP_DIR, "fennic.1")) as stream:
            manual = stream.read()
        for suffix in OPENED_AT_START:
            with self.subTest(suffix=suffix):
                self.assertIn("*" + suffix, claimed)
                self.assertIn(suffix, help_text)
                self.assertIn(suffix, manual)

    def test_manual_page_formats_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", os.path.join(DESKTOP_DIR, "fennic.1")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_version_is_the_programs(self):
        version = program_version()
        self.assertRegex(version, r"^\d+\.\d+\.\d+$")
        metainfo = ET.parse(os.path.join(DESKTOP_DIR, "fennic.metainfo.xml")).getroot()
        self.assertIn(version, [r.get("version") for r in metainfo.iter("release")])
        with open(os.path.join(DESKTOP_DIR, "fennic.1")) as stream:
            title = stream.readline()
        self.assertIn(f'"Fennic {version}"', title)


if __name__ == "__main__":
    unittest.main()
