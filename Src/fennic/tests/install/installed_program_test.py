#!/usr/bin/env python3
"""Installs the build tree into a temporary prefix and starts the installed
program as a desktop user would: through bin/fennic, from another folder,
with a fresh home and a model on the command line. It must find its
libraries inside the prefix, open the model and fill the new documents
folder from the installed template. Where the system allows a private
mount namespace (unshare), the source and build trees are hidden from the
started program, as if they had been removed. Needs a display (ctest runs
under xvfb-run); skips without one."""

import os
import selectors
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

CMAKE, BUILD_DIR, SOURCE_DIR = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
# The ASan build starts slowly on a busy machine.
START_LIMIT_SECONDS = 300

BOX_STL = """solid box
""" + "".join(
    "facet normal 0 0 0\n outer loop\n" + "".join(f"  vertex {x} {y} {z}\n" for x, y, z in triangle) +
    " endloop\nendfacet\n"
    for triangle in [
        # A 20 x 10 x 5 box as CAD programs export it: two triangles a side.
        ((0, 0, 0), (20, 10, 0), (20, 0, 0)), ((0, 0, 0), (0, 10, 0), (20, 10, 0)),
        ((0, 0, 5), (20, 0, 5), (20, 10, 5)), ((0, 0, 5), (20, 10, 5), (0, 10, 5)),
        ((0, 0, 0), (20, 0, 0), (20, 0, 5)), ((0, 0, 0), (20, 0, 5), (0, 0, 5)),
        ((0, 10, 0), (20, 10, 5), (20, 10, 0)), ((0, 10, 0), (0, 10, 5), (20, 10, 5)),
        ((0, 0, 0), (0, 0, 5), (0, 10, 5)), ((0, 0, 0), (0, 10, 5), (0, 10, 0)),
        ((20, 0, 0), (20, 10, 0), (20, 10, 5)), ((20, 0, 0), (20, 10, 5), (20, 0, 5)),
    ]) + "endsolid box\n"


def files_under(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def run_paths(path):
    result = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True)
    return [line.split("[", 1)[1].rstrip("]") for line in result.stdout.splitlines() if "RUNPATH" in line or "RPATH" in line]


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def can_start_programs(folder):
    return not os.statvfs(folder).f_flag & os.ST_NOEXEC


def install_folder():
    """The folder the tree is installed into, with the test's home and model:
    a temporary one, or, where the temporary folder is mounted noexec (and
    nothing installed there could be started), one below the build tree."""
    if can_start_programs(tempfile.gettempdir()):
        return tempfile.TemporaryDirectory(prefix="fennic_install_")
    programs = os.path.join(BUILD_DIR, "test-programs")
    os.makedirs(programs, exist_ok=True)
    return tempfile.TemporaryDirectory(prefix="fennic_install_", dir=programs)


def without_trees(command, cwd, keep, view):
    """`command`, started in `cwd`, run with empty folders mounted over the
    build and source trees, and how it sees a path; None when this system
    gives no private mount namespace. Where `keep` lies inside one of the
    trees, the command sees it at `view`, an empty folder outside them (a
    bound folder keeps its own mount's right to start programs), and its
    paths below `keep` are given as there."""
    trees = [os.path.realpath(BUILD_DIR), os.path.realpath(SOURCE_DIR)]
    if shutil.which("unshare") is None:
        return None
    keep, bind, mounts = os.path.realpath(keep), "", list(trees)
    if any(inside(keep, tree) for tree in trees):
        bind = f'mount --bind "${len(trees) + 1}" "${len(trees) + 2}" && '
        mounts += [keep, view]

        def seen(path):
            path = os.path.realpath(path)
            return view + path[len(keep):] if inside(path, keep) else path
    else:
        def seen(path):
            return path
    hide = "".join(f'mount -t tmpfs none "${i + 1}" && ' for i in range(len(trees)))
    script = bind + hide + f'cd "${len(mounts) + 1}" && shift {len(mounts) + 1} && exec "$@"'
    wrapped = ["unshare", "--map-current-user", "--mount", "sh", "-c", script, "sh"] + mounts
    probe = subprocess.run(wrapped + ["/", "true"], capture_output=True)
    if probe.returncode != 0:
        return None
    return wrapped + [seen(cwd)] + [seen(c) for c in command], seen


class InstalledProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = install_folder()
        cls.prefix = os.path.join(cls.temp.name, "prefix")
        result = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.prefix], capture_output=True,
                                text=True, timeout=600)
        assert result.returncode == 0, result.stdout + result.stderr
        cls.program_dir = os.path.join(cls.prefix, "lib", "fennic")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_layout(self):
        link = os.path.join(self.prefix, "bin", "fennic")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), "../lib/fennic/Fennic")
        self.assertTrue(os.access(os.path.join(self.program_dir, "Fennic"), os.X_OK))
        for path in ["lib/fennic/fennic/help_docs", "lib/fennic/fennic/models", "lib/fennic/fennic/printers",
                     "lib/fennic/resources/standard.ini", "share/applications/fennic.desktop",
                     "share/metainfo/fennic.metainfo.xml", "share/mime/packages/fennic.xml",
                     "share/icons/hicolor/scalable/apps/fennic.svg", "share/man/man1/fennic.1"] + [
                         f"share/icons/hicolor/{size}x{size}/apps/fennic.png" for size in (16, 32, 48, 64, 128, 256)]:
            self.assertTrue(os.path.exists(os.path.join(self.prefix, path)), path)
        # Each hicolor size folder holds an icon of that size (the PNG header's width and height).
        for size in (16, 32, 48, 64, 128, 256):
            with open(os.path.join(self.prefix, f"share/icons/hicolor/{size}x{size}/apps/fennic.png"), "rb") as icon:
                header = icon.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")), (size, size))

    def test_libraries_are_found_inside_the_prefix(self):
        build = os.path.realpath(BUILD_DIR)
        modules = [os.path.join(self.program_dir, name) for name in os.listdir(self.program_dir)
                   if name == "Fennic" or ".so" in name]
        self.assertGreater(len(modules), 1)
        for module in modules:
            for paths in run_paths(module):
                self.assertNotIn(build, paths, module)
                self.assertEqual(paths, "$ORIGIN", module)
        result = subprocess.run(["ldd", os.path.join(self.program_dir, "Fennic")], capture_output=True, text=True,
                                env={k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("not found", result.stdout)
        # The prefix itself may lie in the build tree (install_folder).
        self.assertNotIn(build, result.stdout.replace(os.path.realpath(self.prefix), "PREFIX"))
        own = [line for line in result.stdout.splitlines() if self.program_dir in line]
        self.assertGreater(len(own), 0, result.stdout)

    def test_starts_opens_a_model_and_fills_the_documents_folder(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display")
        home = os.path.join(self.temp.name, "home")
        work = os.path.join(self.temp.name, "elsewhere")
        os.makedirs(work)
        os.makedirs(home)
        model = os.path.join(self.temp.name, "box.stl")
        with open(model, "w") as stream:
            stream.write(BOX_STL)
        environment = {k: v for k, v in os.environ.items() if k not in ("_HLVD_ROOT", "LD_LIBRARY_PATH")}
        # The runtime folder too: without one, Qt makes its own in the temporary folder.
        runtime = os.path.join(self.temp.name, "runtime")
        os.makedirs(runtime, mode=0o700)
        environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime,
                           ASAN_OPTIONS="detect_leaks=0")
        command = [os.path.join(self.prefix, "bin", "fennic"), model]
        view = tempfile.mkdtemp(prefix="fennic_install_view_")
        try:
            self.start_and_open(command, model, work, home, environment, view)
        finally:
            os.rmdir(view)

    def start_and_open(self, command, model, work, home, environment, view):
        seen = None
        hidden = without_trees(command, work, self.temp.name, view)
        if hidden is None:
            print("no private mount namespace: the build and source trees stay visible", file=sys.stderr)
        else:
            command, seen = hidden
            for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
                environment[name] = seen(environment[name])
        program = subprocess.Popen(command, cwd=work, env=environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        output = b""
        opened = False
        try:
            # The program logs its steps as it goes: read them until the model is in.
            deadline = time.monotonic() + START_LIMIT_SECONDS
            selector = selectors.DefaultSelector()
            selector.register(program.stdout, selectors.EVENT_READ)
            reading = ("[MainWindow::Import] reading file " + (seen(model) if seen else model)).encode()
            done = b"[MainWindow::Import] done reading objects"
            while not opened and time.monotonic() < deadline:
                if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
                    break
                chunk = os.read(program.stdout.fileno(), 65536)
                if not chunk:
                    break
                output += chunk
                start = output.find(reading)
                opened = start >= 0 and output.find(done, start) >= 0
        finally:
            program.kill()
            program.communicate(timeout=60)
        output = output.decode(errors="replace")
        self.assertTrue(opened, output[-4000:])
        documents = os.path.join(home, "Documents", "fennic")
        template = os.path.join(self.program_dir, "fennic")
        self.assertTrue(files_under(template))
        missing = files_under(template) - files_under(documents)
        self.assertEqual(missing, set())
        self.assertTrue(any(name.endswith(".pdf") for name in os.listdir(os.path.join(documents, "help_docs"))))
        self.assertTrue(os.path.isfile(os.path.join(documents, "FENNIC_LOG.txt")))
        # Nothing was written where the program was started from.
        self.assertEqual(os.listdir(work), [])


if __name__ == "__main__":
    unittest.main()
