#!/usr/bin/env python3
"""Writes the stamps, parts and brush images that the program ships in its
libraries, into the template of the per-user folder tree
(Src/fennic/install/fennic/libraries), which the first start copies into the
user's fennic folder:

  default_polygons/  stamps: flat outlines, each a triangulated plane mesh with
                     one boundary loop (star, heart, hexagon, flower)
  parts/default/Primitives/
                     parts: a mesh, its ".prt" description and its ".png"
                     icon each (a ball, a cylinder and a ring as solid parts,
                     a dome as an open part whose rim is its boundary)
  default_brushtex/  brush images: greyscale stencils, white where the brush
                     acts fully (noise, rings, dots, weave)

Every shape is made here from formulas; nothing is taken from elsewhere. Only
the standard library is used and the bytes written depend on nothing but this
script, so that running it again changes no file:

    python3 scripts/make_library_assets.py            # writes every file
    python3 scripts/make_library_assets.py --list     # names the files, writes none
    python3 scripts/make_library_assets.py --check    # exit 1 when a file differs

The files are checked in; the build does not run this script.
"""

import math
import os
import struct
import sys
import zlib

from make_sample_models import sphere  # the subdivided icosahedron the sample models use

LIBRARIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Src", "fennic", "install", "fennic",
                         "libraries")
POLYGONS = "default_polygons"
PARTS = os.path.join("parts", "default", "Primitives")
BRUSHES = "default_brushtex"


# ---- small helpers ---------------------------------------------------------------------------

def obj_text(comment, vertices, faces):
    lines = ["# %s" % comment]
    lines += ["v %.6f %.6f %.6f" % tuple(v) for v in vertices]
    lines += ["f %d %d %d" % (a + 1, b + 1, c + 1) for a, b, c in faces]
    return ("\n".join(lines) + "\n").encode("ascii")


def png_bytes(width, height, channels, rows):
    """A PNG of 8-bit grey (1 channel) or RGBA (4 channels) rows, top row first."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour_type = {1: 0, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def area2(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


# ---- stamps -----------------------------------------------------------------------------------

def star_outline(n=120, points=5, inner=0.45):
    """A rounded five-pointed star: the radius swings between inner and 1."""
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        swing = 0.5 + 0.5 * math.cos(points * t)
        r = inner + (1 - inner) * swing ** 3
        out.append((-r * math.sin(t), r * math.cos(t)))
    return out


def heart_outline(n=128):
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        # Clockwise as t grows; reversed below to run counter-clockwise.
        out.append((x / 16.0, (y + 2.0) / 16.0))
    return out[::-1]


def polygon_outline(sides=6, per_side=10):
    corners = [(math.cos(2 * math.pi * k / sides), math.sin(2 * math.pi * k / sides)) for k in range(sides)]
    out = []
    for k in range(sides):
        a, b = corners[k], corners[(k + 1) % sides]
        for j in range(per_side):
            s = j / per_side
            out.append((a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s))
    return out


def flower_outline(n=144, petals=6):
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        r = 0.62 + 0.38 * abs(math.cos(petals * t / 2))
        out.append((r * math.cos(t), r * math.sin(t)))
    return out


def stamp_mesh(outline, centre=(0.0, 0.0), rings=4):
    """Triangulates a counter-clockwise outline that every point sees from the
    centre: rings of the outline shrunk towards the centre, joined by quads,
    and a fan around the centre. Raises when a triangle would be flipped."""
    n = len(outline)
    cx, cy = centre
    vertices = [(cx, cy, 0.0)]
    for k in range(1, rings + 1):
        s = k / rings
        vertices += [(cx + (x - cx) * s, cy + (y - cy) * s, 0.0) for x, y in outline]
    faces = []
    for i in range(n):
        faces.append((0, 1 + i, 1 + (i + 1) % n))
    for k in range(1, rings):
        inner, outer = 1 + (k - 1) * n, 1 + k * n
        for i in range(n):
            j = (i + 1) % n
            faces.append((inner + i, outer + i, outer + j))
            faces.append((inner + i, outer + j, inner + j))
    for a, b, c in faces:
        if area2(vertices[a], vertices[b], vertices[c]) <= 0:
            raise ValueError("the outline is not seen whole from its centre")
    return vertices, faces


STAMPS = {
    "star.obj": ("a rounded five-pointed star", star_outline, (0.0, 0.0)),
    "heart.obj": ("a heart", heart_outline, (0.0, 0.1)),
    "hexagon.obj": ("a regular hexagon", polygon_outline, (0.0, 0.0)),
    "flower.obj": ("a flower of six petals", flower_outline, (0.0, 0.0)),
}


# ---- parts --------------------------------------------------------------------------------------

def ball(levels=3, radius=0.5):
    verts, faces = sphere(levels)
    return [tuple(radius * x for x in v) for v in verts], faces


def cylinder(slices=48, stacks=8, radius=0.35, height=1.0):
    """A closed cylinder along y, its caps fans of rings."""
    verts, faces = [], []
    ring = lambda y, r: [(r * math.cos(2 * math.pi * i / slices), y, -r * math.sin(2 * math.pi * i / slices))
                         for i in range(slices)]
    rows = []
    for k in range(stacks + 1):
        rows.append(len(verts))
        verts += ring(-height / 2 + height * k / stacks, radius)
    for k in range(stacks):
        a0, a1 = rows[k], rows[k + 1]
        for i in range(slices):
            j = (i + 1) % slices
            faces += [(a0 + i, a0 + j, a1 + j), (a0 + i, a1 + j, a1 + i)]
    for y, row, up in ((height / 2, rows[-1], True), (-height / 2, rows[0], False)):
        inner = len(verts)
        verts += ring(y, radius * 0.5)
        centre = len(verts)
        verts.append((0.0, y, 0.0))
        for i in range(slices):
            j = (i + 1) % slices
            if up:
                faces += [(row + i, row + j, inner + j), (row + i, inner + j, inner + i), (inner + i, inner + j, centre)]
            else:
                faces += [(row + i, inner + j, row + j), (row + i, inner + i, inner + j), (inner + i, centre, inner + j)]
    return verts, faces


def ring_torus(major=48, minor=20, big=0.38, small=0.12):
    verts, faces = [], []
    for i in range(major):
        u = 2 * math.pi * i / major
        for j in range(minor):
            v = 2 * math.pi * j / minor
            r = big + small * math.cos(v)
            verts.append((r * math.cos(u), small * math.sin(v), -r * math.sin(u)))
    for i in range(major):
        for j in range(minor):
            a = i * minor + j
            b = ((i + 1) % major) * minor + j
            c = ((i + 1) % major) * minor + (j + 1) % minor
            d = i * minor + (j + 1) % minor
            faces += [(a, b, c), (a, c, d)]
    return verts, faces


def dome(slices=48, stacks=10, radius=0.5):
    """The upper half of a ball, open at y = 0. Row 0 is the rim: its vertices
    come first, in the order of the mesh's own boundary edges."""
    verts, faces = [], []
    for k in range(stacks):
        phi = (math.pi / 2) * k / stacks
        y, r = radius * math.sin(phi), radius * math.cos(phi)
        verts += [(r * math.cos(2 * math.pi * i / slices), y, -r * math.sin(2 * math.pi * i / slices))
                  for i in range(slices)]
    top = len(verts)
    verts.append((0.0, radius, 0.0))
    for k in range(stacks - 1):
        a0, a1 = k * slices, (k + 1) * slices
        for i in range(slices):
            j = (i + 1) % slices
            faces += [(a0 + i, a0 + j, a1 + j), (a0 + i, a1 + j, a1 + i)]
    last = (stacks - 1) * slices
    for i in range(slices):
        faces.append((last + i, last + (i + 1) % slices, top))
    return verts, faces, list(range(slices))


def g16(value):
    """A float as the part files write it: the value rounded to 32 bits, then
    16 significant digits."""
    return "%.16g" % struct.unpack("<f", struct.pack("<f", value))[0]


def numbers(values):
    return "".join(g16(v) + " " for v in values)


def prt_text(part_type, origin, boundary=None):
    """The description of a part. The frame has identity axes at the origin;
    a boundary is (type, loop, uvs, normals)."""
    frame = [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1] + list(origin)
    if boundary is None:
        b_type, loop, uvs, normals = "Smooth", [], [], []
    else:
        b_type, loop, uvs, normals = boundary
    lines = ['<?xml version="1.0"?>',
             "<PartInfo>",
             "\t<RecordID>0</RecordID>",
             "\t<RecordType>PartInfo</RecordType>",
             "\t<Values>",
             "\t\t<PartType>%d</PartType>" % part_type,
             "\t\t<PartFrame>%s</PartFrame>" % numbers(frame),
             "\t\t<PartUnits>0</PartUnits>",
             "\t\t<FixedSizeHint>0</FixedSizeHint>",
             "\t\t<AppendOperationPreference>0</AppendOperationPreference>",
             "\t</Values>",
             "\t<SubRecords />",
             "</PartInfo>",
             "<Boundary>",
             "\t<RecordID>1</RecordID>",
             "\t<RecordType>Boundary</RecordType>",
             "\t<Values>",
             "\t\t<BoundaryType>%s</BoundaryType>" % b_type,
             "\t\t<BoundaryLoopIndex>0</BoundaryLoopIndex>",
             "\t\t<BoundarySize>%d</BoundarySize>" % len(loop),
             "\t\t<BoundaryLoop>%s</BoundaryLoop>" % "".join("%d " % i for i in [len(loop)] + loop),
             "\t\t<BoundaryUV>%d %s</BoundaryUV>" % (len(uvs), numbers(c for uv in uvs for c in uv)),
             "\t\t<BoundaryNormal>%d %s</BoundaryNormal>" % (len(normals), numbers(c for n in normals for c in n)),
             "\t</Values>",
             "\t<SubRecords />",
             "</Boundary>"]
    return ("\n".join(lines) + "\n").encode("ascii")


def bounds_centre(verts):
    return tuple((min(v[k] for v in verts) + max(v[k] for v in verts)) / 2 for k in range(3))


def render_icon(verts, faces, size=128, samples=2):
    """The part seen from above and in front, lit from the upper left, on a
    transparent ground, as a PNG."""
    view = (0.55, 0.45, 0.7)
    n = math.sqrt(sum(c * c for c in view))
    back = tuple(c / n for c in view)
    right = (back[2], 0.0, -back[0])
    rn = math.sqrt(sum(c * c for c in right))
    right = tuple(c / rn for c in right)
    up = (back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
          back[0] * right[1] - back[1] * right[0])
    light = (-0.4, 0.8, 0.45)
    ln = math.sqrt(sum(c * c for c in light))
    light = tuple(c / ln for c in light)
    dot = lambda a, b: a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
    proj = [(dot(v, right), dot(v, up), dot(v, back)) for v in verts]
    xs, ys = [p[0] for p in proj], [p[1] for p in proj]
    extent = max(max(xs) - min(xs), max(ys) - min(ys))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    big = size * samples
    scale = big * 0.86 / extent
    screen = [((p[0] - cx) * scale + big / 2, big / 2 - (p[1] - cy) * scale, p[2]) for p in proj]
    depth = [-1e30] * (big * big)
    shade = [None] * (big * big)
    for a, b, c in faces:
        pa, pb, pc = screen[a], screen[b], screen[c]
        va, vb, vc = verts[a], verts[b], verts[c]
        e1 = tuple(vb[k] - va[k] for k in range(3))
        e2 = tuple(vc[k] - va[k] for k in range(3))
        nrm = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        length = math.sqrt(dot(nrm, nrm))
        if length == 0:
            continue
        nrm = tuple(x / length for x in nrm)
        facing = dot(nrm, back)
        if facing < 0:
            # The inside of an open part: lit as its outside would be.
            nrm = tuple(-x for x in nrm)
        lit = 0.28 + 0.72 * max(0.0, dot(nrm, light))
        d = area2(pa, pb, pc)
        if d == 0:
            continue
        x0, x1 = max(0, int(min(pa[0], pb[0], pc[0]))), min(big - 1, int(max(pa[0], pb[0], pc[0])) + 1)
        y0, y1 = max(0, int(min(pa[1], pb[1], pc[1]))), min(big - 1, int(max(pa[1], pb[1], pc[1])) + 1)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                p = (x + 0.5, y + 0.5)
                w0, w1, w2 = area2(pb, pc, p) / d, area2(pc, pa, p) / d, area2(pa, pb, p) / d
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * pa[2] + w1 * pb[2] + w2 * pc[2]
                i = y * big + x
                if z > depth[i]:
                    depth[i] = z
                    shade[i] = lit
    base = (150, 178, 205)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    s = shade[(y * samples + sy) * big + x * samples + sx]
                    if s is not None:
                        r += base[0] * s
                        g += base[1] * s
                        b += base[2] * s
                        a += 1
            if a > 0:
                row += bytes((int(round(r / a)), int(round(g / a)), int(round(b / a)),
                              int(round(255 * a / samples ** 2))))
            else:
                row += bytes(4)
        rows.append(row)
    # A part's icon file holds the picture as the program writes one: bottom
    # row first. The part library reads it back that way up.
    return png_bytes(size, size, 4, rows[::-1])


def solid_part(comment, shape):
    verts, faces = shape()
    return obj_text(comment, verts, faces), prt_text(1, bounds_centre(verts)), render_icon(verts, faces)


def open_dome():
    verts, faces, rim = dome()
    # The rim as the program's part maker describes a flat boundary: plane
    # coordinates counter-clockwise about the rim's normal (+y), one normal
    # for every rim vertex.
    uvs = [(-verts[i][0], verts[i][2]) for i in rim]
    normals = [(0.0, 1.0, 0.0)] * len(rim)
    boundary = ("Hard", rim, uvs, normals)
    return (obj_text("a dome, open at its rim", verts, faces), prt_text(0, (0.0, 0.0, 0.0), boundary),
            render_icon(verts, faces))


PART_MAKERS = {
    "Ball.obj": lambda: solid_part("a ball of radius 0.5", ball),
    "Cylinder.obj": lambda: solid_part("a closed cylinder", cylinder),
    "Ring.obj": lambda: solid_part("a ring", ring_torus),
    "Dome.obj": open_dome,
}


# ---- brush images -------------------------------------------------------------------------------

def lattice(ix, iy, seed, period):
    """A value in [0, 1) per lattice point, repeating with the period."""
    h = ((ix % period) * 374761393 + (iy % period) * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def value_noise(x, y, seed, period):
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, seed, period)
    b = lattice(ix + 1, iy, seed, period)
    c = lattice(ix, iy + 1, seed, period)
    d = lattice(ix + 1, iy + 1, seed, period)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def noise_image(size):
    def value(x, y):
        total, weight, amp, freq = 0.0, 0.0, 1.0, 8
        for octave in range(4):
            total += amp * value_noise(x * freq / size, y * freq / size, 11 + octave, freq)
            weight += amp
            amp *= 0.5
            freq *= 2
        v = total / weight
        return min(1.0, max(0.0, (v - 0.2) / 0.6))
    return value


def rings_image(size):
    def value(x, y):
        r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        return (0.5 + 0.5 * math.cos(2 * math.pi * 5 * r)) * max(0.0, 1.0 - r) ** 0.5 if r < 1 else 0.0
    return value


def dots_image(size):
    spacing = size / 8.0
    row_height = spacing * math.sqrt(3) / 2

    def value(x, y):
        px, py = x + 0.5, y + 0.5
        best = 1e9
        row = int(py // row_height)
        for r in (row - 1, row, row + 1):
            offset = spacing / 2 if r % 2 else 0.0
            cy = r * row_height
            col = int((px - offset) // spacing)
            for c in (col - 1, col, col + 1, col + 2):
                best = min(best, math.hypot(px - (c * spacing + offset), py - cy))
        t = best / (spacing * 0.42)
        return max(0.0, 1.0 - t * t)
    return value


def weave_image(size):
    band = size / 8.0

    def value(x, y):
        px, py = x + 0.5, y + 0.5
        i, j = int(px // band), int(py // band)
        u, v = (px % band) / band, (py % band) / band
        # Over and under in turn: the band on top shows its full width.
        if (i + j) % 2 == 0:
            return 0.35 + 0.65 * math.sin(math.pi * u)
        return 0.35 + 0.65 * math.sin(math.pi * v)
    return value


BRUSH_MAKERS = {
    "noise.png": noise_image,
    "rings.png": rings_image,
    "dots.png": dots_image,
    "weave.png": weave_image,
}


def brush_png(maker, size=256):
    value = maker(size)
    rows = [bytearray(int(round(255 * min(1.0, max(0.0, value(x, y))))) for x in range(size)) for y in range(size)]
    return png_bytes(size, size, 1, rows)


# ---- the files ----------------------------------------------------------------------------------

def all_files():
    """(relative path, bytes) of every file, in a fixed order."""
    files = []
    for name, (comment, outline, centre) in sorted(STAMPS.items()):
        # The library draws a stamp's icon with +y down, and a stamp pressed
        # in with a drag to the right lies as its icon shows: each shape is
        # written upside down so that both show it upright.
        flipped = [(x, -y) for x, y in reversed(outline())]
        verts, faces = stamp_mesh(flipped, (centre[0], -centre[1]))
        files.append((os.path.join(POLYGONS, name), obj_text(comment, verts, faces)))
    for name, make in sorted(PART_MAKERS.items()):
        mesh, description, icon = make()
        files.append((os.path.join(PARTS, name), mesh))
        files.append((os.path.join(PARTS, name + ".prt"), description))
        files.append((os.path.join(PARTS, name + ".png"), icon))
    for name, maker in sorted(BRUSH_MAKERS.items()):
        files.append((os.path.join(BRUSHES, name), brush_png(maker)))
    return files


def main(argv):
    if "--list" in argv:
        for path, _ in sorted((p, None) for p, _ in all_files()):
            print(path)
        return 0
    files = all_files()
    if "--check" in argv:
        stale = []
        for path, data in files:
            full = os.path.join(LIBRARIES, path)
            if not os.path.isfile(full) or open(full, "rb").read() != data:
                stale.append(path)
        for path in stale:
            print("make_library_assets: %s differs from what the script writes" % path)
        return 1 if stale else 0
    for path, data in files:
        full = os.path.join(LIBRARIES, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        tmp = full + ".tmp"
        with open(tmp, "wb") as out:
            out.write(data)
        os.replace(tmp, full)
    print("make_library_assets: wrote %d files to %s" % (len(files), os.path.normpath(LIBRARIES)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
