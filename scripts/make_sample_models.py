#!/usr/bin/env python3
"""Writes the sample models of File > Import Bunny, Import Sphere and Import
Plane into a folder: our own shapes, made here, never taken from elsewhere.

  bunnyr.obj  a sitting rabbit: body, head, ears, paws and tail blended into
              one closed surface (marching tetrahedra over a smooth union of
              ellipsoids)
  sphere.obj  a geodesic sphere of radius 1 (an icosahedron split 4 times)
  plane.obj   a flat square of side 2 as a 32 x 32 grid of quads, two
              triangles each

usage: make_sample_models.py OUTPUT_FOLDER
"""
import math
import os
import sys


def write_obj(path, vertices, faces, comment):
    tmp = path + ".tmp"
    with open(tmp, "w") as out:
        out.write("# %s\n" % comment)
        for v in vertices:
            out.write("v %.6f %.6f %.6f\n" % v)
        for f in faces:
            out.write("f %d %d %d\n" % (f[0] + 1, f[1] + 1, f[2] + 1))
    os.replace(tmp, path)


def sphere(levels=4):
    t = (1 + 5 ** 0.5) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [tuple(c / math.sqrt(sum(x * x for x in v)) for c in v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(levels):
        cache = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                p = [(verts[a][k] + verts[b][k]) / 2 for k in range(3)]
                n = math.sqrt(sum(x * x for x in p))
                verts.append(tuple(x / n for x in p))
                cache[key] = len(verts) - 1
            return cache[key]

        new = []
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            new += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = new
    return verts, faces


def plane(n=32, size=2.0):
    verts = [(-size / 2 + size * i / n, 0.0, -size / 2 + size * j / n) for j in range(n + 1) for i in range(n + 1)]
    faces = []
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i
            b, c, d = a + 1, a + n + 2, a + n + 1
            # Facing +Y.
            faces += [(a, d, c), (a, c, b)]
    return verts, faces


# ---- the rabbit ------------------------------------------------------------------------------

# (centre, radii) of the ellipsoids; y up, the rabbit looks along +z.
PARTS = [
    ((0.0, 0.55, -0.1), (0.55, 0.55, 0.65)),   # body
    ((0.0, 1.22, 0.38), (0.33, 0.31, 0.34)),   # head
    ((-0.12, 1.75, 0.28), (0.08, 0.36, 0.12)),  # left ear
    ((0.12, 1.75, 0.28), (0.08, 0.36, 0.12)),   # right ear
    ((-0.2, 0.12, 0.45), (0.12, 0.12, 0.2)),   # left front paw
    ((0.2, 0.12, 0.45), (0.12, 0.12, 0.2)),    # right front paw
    ((-0.33, 0.15, -0.35), (0.18, 0.15, 0.38)),  # left hind leg
    ((0.33, 0.15, -0.35), (0.18, 0.15, 0.38)),   # right hind leg
    ((0.0, 0.65, -0.78), (0.16, 0.16, 0.16)),  # tail
]


def field(x, y, z):
    """Smooth union of the parts: positive inside."""
    total = 0.0
    for (cx, cy, cz), (rx, ry, rz) in PARTS:
        d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 + ((z - cz) / rz) ** 2
        total += math.exp(-4.0 * (d - 1.0))
    return total - 1.0


TETS = [(0, 5, 1, 6), (0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6)]
CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]


def rabbit(n=44):
    lo, hi = (-0.85, -0.1, -1.05), (0.85, 2.25, 1.0)
    step = [(hi[k] - lo[k]) / n for k in range(3)]
    nx, ny, nz = n + 1, n + 1, n + 1
    values = {}
    for i in range(nx):
        for j in range(ny):
            for k in range(nz):
                values[(i, j, k)] = field(lo[0] + i * step[0], lo[1] + j * step[1], lo[2] + k * step[2])
    verts, faces, edge_vertex = [], [], {}

    def point(g):
        return (lo[0] + g[0] * step[0], lo[1] + g[1] * step[1], lo[2] + g[2] * step[2])

    def cut(a, b):
        key = (a, b) if a < b else (b, a)
        if key not in edge_vertex:
            va, vb = values[a], values[b]
            t = va / (va - vb)
            pa, pb = point(a), point(b)
            verts.append(tuple(pa[m] + t * (pb[m] - pa[m]) for m in range(3)))
            edge_vertex[key] = len(verts) - 1
        return edge_vertex[key]

    def emit(tri, inside_point, outside_point):
        # Orient so that the normal points from inside to outside.
        p = [verts[v] for v in tri]
        u = [p[1][m] - p[0][m] for m in range(3)]
        w = [p[2][m] - p[0][m] for m in range(3)]
        nrm = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
        d = [outside_point[m] - inside_point[m] for m in range(3)]
        if sum(nrm[m] * d[m] for m in range(3)) < 0:
            tri = (tri[0], tri[2], tri[1])
        if len(set(tri)) == 3:
            faces.append(tri)

    for i in range(n):
        for j in range(n):
            for k in range(n):
                cube = [(i + c[0], j + c[1], k + c[2]) for c in CORNERS]
                for tet in TETS:
                    g = [cube[t] for t in tet]
                    ins = [x for x in g if values[x] > 0]
                    outs = [x for x in g if values[x] <= 0]
                    if not ins or not outs:
                        continue
                    centre_in = [sum(point(x)[m] for x in ins) / len(ins) for m in range(3)]
                    centre_out = [sum(point(x)[m] for x in outs) / len(outs) for m in range(3)]
                    if len(ins) == 1 or len(outs) == 1:
                        single, others = (ins[0], outs) if len(ins) == 1 else (outs[0], ins)
                        emit(tuple(cut(single, o) for o in others), centre_in, centre_out)
                    else:
                        a, b = ins
                        c, d = outs
                        q = [cut(a, c), cut(a, d), cut(b, d), cut(b, c)]
                        emit((q[0], q[1], q[2]), centre_in, centre_out)
                        emit((q[0], q[2], q[3]), centre_in, centre_out)
    return verts, faces


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    v, f = rabbit()
    write_obj(os.path.join(folder, "bunnyr.obj"), v, f, "Fennic sample model: a sitting rabbit")
    v, f = sphere()
    write_obj(os.path.join(folder, "sphere.obj"), v, f, "Fennic sample model: a geodesic sphere of radius 1")
    v, f = plane()
    write_obj(os.path.join(folder, "plane.obj"), v, f, "Fennic sample model: a flat square of side 2")


if __name__ == "__main__":
    main()
