#!/usr/bin/env python3
"""Writes each optimised library's cold-sources.txt from a profile of the test run.

The sanitizer tree builds the sources listed there without optimisation
(fennic_cold_library_sources in cmake/FennicOptions.cmake). A source is cold
when every profile given (the test run's, the fuzz pass's) puts at most
--samples samples in the functions compiled from it (samples in inline and
template functions of headers count for no source).

  cmake -S . -B build/test -DFENNIC_COLD_SOURCES=OFF && cmake --build build/test
  perf record -F 49 -o tests.data -- xvfb-run -a ctest --test-dir build/test -j 5
  perf record -F 49 -o fuzz.data -- (the fuzz pass of scripts/test.sh)
  python3 scripts/cold_sources.py tests.data fuzz.data
  cmake -S . -B build/test -DFENNIC_COLD_SOURCES=ON

The profile must be of that tree (every source optimised, the test command's
other settings), or a source made cold stays cold whatever its share.
"""
import argparse
import collections
import glob
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# (library, its folder, the shared object the profile names)
LIBRARIES = [
    ('xgm', 'Src/libgeometry', 'libxgm.so'),
    ('meshtools', 'Src/libmeshtools', 'libmeshtools.so'),
    ('quillfab_geom', 'fabrication/geom', 'libquillfab_geom.so'),
    ('quill_print3d_back', 'fabrication/print3d_back', 'libquill_print3d_back.so'),
]
HEADER = ('# Sources of {name} that the tests hardly run, built without optimisation in the\n'
          '# sanitizer tree (fennic_cold_library_sources; written by scripts/cold_sources.py,\n'
          '# docs/testing.md says when).\n')


def library_sources(tree, name, folder):
    """The library's C++ sources, from its batches and its compile steps."""
    sources = set()
    for batch in glob.glob(os.path.join(tree, folder, name + '_batches', '*.cpp')):
        for line in open(batch):
            m = re.match(r'#include "(.*)"', line)
            if m:
                sources.add(os.path.normpath(os.path.join(os.path.dirname(batch), m.group(1))))
    ninja = open(os.path.join(tree, 'build.ninja')).read()
    for m in re.finditer(r'^build [^:]*CMakeFiles/' + name + r'\.dir/(\S+?)\.o: CXX', ninja, re.M):
        if '_batches/' not in m.group(1) and 'cmake_pch' not in m.group(1):
            sources.add(os.path.normpath(os.path.join(ROOT, folder, m.group(1))))
    return sources


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('profiles', nargs='+')
    ap.add_argument('--tree', default=os.path.join(ROOT, 'build/test'))
    ap.add_argument('--samples', type=int, default=5)
    args = ap.parse_args()
    profiles = []
    for profile in args.profiles:
        report = subprocess.run(['perf', 'report', '-i', profile, '--no-children', '--sort', 'dso,sym',
                                 '-F', 'sample,dso,sym', '--stdio', '-q', '--percent-limit', '0', '--no-demangle'],
                                capture_output=True, text=True, check=True).stdout
        samples = collections.defaultdict(list)
        for line in report.splitlines():
            m = re.match(r'\s*(\d+)\s+(\S+)\s+\[\.\]\s+(\S+)', line)
            if m:
                samples[m.group(2)].append((int(m.group(1)), m.group(3)))
        profiles.append(samples)
    for name, folder, dso in LIBRARIES:
        binary = os.path.join(args.tree, folder, dso)
        address = {}
        for line in subprocess.run(['nm', '--defined-only', binary], capture_output=True, text=True,
                                   check=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3:
                address.setdefault(parts[2], parts[0])
        hot = collections.Counter()
        for samples in profiles:
            found = [(n, address[s]) for n, s in samples[dso] if s in address]
            # The file of each function's first address, not of what it inlined.
            out = subprocess.run(['llvm-symbolizer-14', '--no-inlines', '--obj=' + binary],
                                 input=''.join('0x%s\n' % a for _, a in found), capture_output=True, text=True,
                                 check=True).stdout.strip().split('\n\n')
            per_file = collections.Counter()
            for (n, _), block in zip(found, out):
                lines = block.split('\n')
                if len(lines) > 1:
                    path = lines[1].rsplit(':', 2)[0]
                    per_file[os.path.normpath(os.path.join(args.tree, path))] += n
            for path, n in per_file.items():
                hot[path] = max(hot[path], n)
        sources = library_sources(args.tree, name, folder)
        cold = sorted(os.path.relpath(s, os.path.join(ROOT, folder)) for s in sources
                      if hot[s] <= args.samples)
        with open(os.path.join(ROOT, folder, 'cold-sources.txt'), 'w') as f:
            f.write(HEADER.format(name=name) + ''.join(c + '\n' for c in cold))
        print('%s: %d of %d sources cold' % (name, len(cold), len(sources)))


if __name__ == '__main__':
    main()
