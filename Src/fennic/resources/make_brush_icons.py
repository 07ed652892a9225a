#!/usr/bin/env python3
"""Draws the sculpting brush bar's icons into this folder.

The brush lists, the falloff list, the local-edit list, the smoothing-kind
strips and the list hover mark of the brush bar name these images. Each brush icon is a side view
of a surface as the brush leaves it (a bump for draw, a flat top for flatten,
spikes for spikes and so on) on a tile; the "_active" variant is the same
picture on the darker tile of a chosen row. The smoothing strips show the
three (volume) or two (surface) smoothing kinds side by side with the chosen
one on a dark tile.

    python3 Src/fennic/resources/make_brush_icons.py          # writes every image
    python3 Src/fennic/resources/make_brush_icons.py --list   # names them, writes none

The drawing canvas is the one of scripts/make_ui_images.py. The images are
checked in; the build does not run this script.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))

from make_ui_images import Canvas, write_file  # noqa: E402

INK = "#6b6864"
PANEL = "#ede8e4"
TILE = "#ddd7d3"
ACTIVE_TILE = "#8d8884"
ACTIVE_INK = "#ffffff"
ACCENT = "#c9603a"

SIZE = 64


def profile_shape(c, f, ink, x0=8, x1=56, base=48):
    """Fills the area under y = base - f(t) * 24 for t in [0, 1] across x0..x1."""
    steps = 48
    points = [(x0, base + 6)]
    for i in range(steps + 1):
        t = i / steps
        points.append((x0 + (x1 - x0) * t, base - 24 * f(t)))
    points.append((x1, base + 6))
    c.polygon(points, ink)


def bump(width=0.22, centre=0.5, height=1.0):
    return lambda t: height * math.exp(-((t - centre) / width) ** 2)


def tile(c, active):
    c.rounded(2, 2, SIZE - 2, SIZE - 2, 9, ACTIVE_TILE if active else TILE)


def brush_icon(draw):
    def make(c, active):
        tile(c, active)
        draw(c, ACTIVE_INK if active else INK)
    return make


def g_drag(c, ink):
    profile_shape(c, lambda t: 0.25 + 0.55 * math.exp(-((t - 0.62) / 0.2) ** 2), ink)
    c.arrow(14, 20, 40, 20, 3, 8, ACCENT)


def g_draw(c, ink):
    profile_shape(c, lambda t: 0.2 + bump(0.2)(t) * 0.6, ink)


def g_draw2(c, ink):
    profile_shape(c, lambda t: 0.2 + 0.5 * (1 if abs(t - 0.5) < 0.22 else math.exp(-((abs(t - 0.5) - 0.22) / 0.06) ** 2)), ink)


def g_draw3(c, ink):
    profile_shape(c, lambda t: 0.2 + 0.35 * bump(0.25)(t) + 0.3 * bump(0.1)(t), ink)


def g_drawmax(c, ink):
    profile_shape(c, lambda t: 0.2 + 0.6 * min(1.0, 1.6 * bump(0.25)(t)), ink)


def g_flatten(c, ink):
    profile_shape(c, lambda t: 0.25 + 0.35 * (0.0 if 0.3 < t < 0.7 else abs(math.sin(t * 9))), ink)
    c.line([(20, 25), (44, 25)], 2, ACCENT)


def g_inflate(c, ink):
    c.circle(32, 34, 16, ink)
    for a in range(0, 360, 60):
        r = math.radians(a)
        c.arrow(32 + 17 * math.cos(r), 34 + 17 * math.sin(r), 32 + 27 * math.cos(r), 34 + 27 * math.sin(r), 2, 5, ACCENT)


def g_pinch(c, ink):
    profile_shape(c, lambda t: 0.3 + 0.5 * max(0.0, 1 - abs(t - 0.5) * 5) ** 2, ink)
    c.arrow(10, 18, 24, 18, 2, 5, ACCENT)
    c.arrow(54, 18, 40, 18, 2, 5, ACCENT)


def g_move(c, ink):
    profile_shape(c, lambda t: 0.25 + 0.6 * math.exp(-((t - 0.5) / 0.2) ** 2), ink)
    c.arrow(32, 30, 32, 8, 3, 7, ACCENT)


def g_spikes(c, ink):
    profile_shape(c, lambda t: 0.2 + 0.7 * max(0.0, 1 - abs(((t * 4) % 1) - 0.5) * 4), ink)


def g_paint(c, ink):
    profile_shape(c, lambda t: 0.3, ink)
    c.rounded(27, 8, 37, 30, 3, ink)
    c.polygon([(27, 30), (37, 30), (32, 38)], ACCENT)


def g_attract(c, ink):
    profile_shape(c, lambda t: 0.2 + 0.3 * bump(0.25)(t), ink)
    c.rounded(10, 8, 54, 14, 3, ink)
    c.arrow(32, 28, 32, 16, 2, 5, ACCENT)


def g_bubble(c, ink):
    profile_shape(c, lambda t: 0.3 + 0.4 * bump(0.32)(t), ink)
    c.ring(32, 20, 7, 2, ACCENT)


def g_smooth(c, ink):
    profile_shape(c, lambda t: 0.3 + 0.12 * math.sin(t * 6.283), ink)


def g_robustsmooth(c, ink):
    profile_shape(c, lambda t: 0.3 + 0.06 * math.sin(t * 12.566), ink)
    c.line([(16, 16), (48, 16)], 2, ACCENT)


def g_blur(c, ink):
    for i, shade in enumerate(("#c9603a", "#b97a5c", "#a9948a")):
        c.circle(20 + 12 * i, 30, 9, shade)


def mesh_grid(c, ink, step):
    for x in range(12, 53, step):
        c.line([(x, 12), (x, 52)], 1.2, ink)
    for y in range(12, 53, step):
        c.line([(12, y), (52, y)], 1.2, ink)


def g_refine(c, ink):
    mesh_grid(c, ink, 5)


def g_reduce(c, ink):
    mesh_grid(c, ink, 20)


def g_reduce_nonuniform(c, ink):
    for x in (12, 18, 26, 38, 52):
        c.line([(x, 12), (x, 52)], 1.2, ink)
    for y in (12, 18, 26, 38, 52):
        c.line([(12, y), (52, y)], 1.2, ink)


def g_zipper(c, ink):
    c.line([(12, 20), (52, 20)], 2, ink)
    c.line([(12, 44), (52, 44)], 2, ink)
    pts = [(12 + 5 * i, 22 if i % 2 == 0 else 42) for i in range(9)]
    c.line(pts, 2, ACCENT)


BRUSHES = {
    "brush3D_drag": g_drag,
    "brush3D_draw": g_draw,
    "brush3D_draw2": g_draw2,
    "brush3D_draw3": g_draw3,
    "brush3D_drawmax": g_drawmax,
    "brush3D_flatten": g_flatten,
    "brush3D_inflate": g_inflate,
    "brush3D_pinch": g_pinch,
    "brush3D_move": g_move,
    "brush3D_spikes": g_spikes,
    "brush3D_paint": g_paint,
    "brush3D_attract": g_attract,
    "brush3D_bubble": g_bubble,
    "brush3D_smooth": g_smooth,
    "brush3D_robustsmooth": g_robustsmooth,
    "brush3D_blur": g_blur,
    "brush3D_meshRefine": g_refine,
    "brush3D_meshReduce": g_reduce,
    "brush3D_meshReduceNonuniform": g_reduce_nonuniform,
    "brush3D_zipper": g_zipper,
}


def falloff(f):
    def draw(c, ink):
        profile_shape(c, f, ink, 8, 56, 50)
    return draw


STAMPS = {
    "stamp_flat": falloff(lambda t: 0.9 if 0.1 < t < 0.9 else 0.0),
    "stamp_disc": falloff(lambda t: 0.9 if abs(t - 0.5) < 0.15 else 0.9 * max(0.0, 1 - ((abs(t - 0.5) - 0.15) / 0.35) ** 2) ** 2),
    "stamp_bump": falloff(lambda t: 0.9 * max(0.0, 1 - ((t - 0.5) / 0.5) ** 2) ** 2),
    "stamp_hemisphere": falloff(lambda t: 0.9 * math.sqrt(max(0.0, 1 - ((t - 0.5) / 0.5) ** 2))),
    "stamp_linear": falloff(lambda t: 0.9 * max(0.0, 1 - abs(t - 0.5) * 2)),
    "stamp_spike": falloff(lambda t: 0.9 * max(0.0, 1 - abs(t - 0.5) * 2) ** 3),
}


def smoothing_strip(c, kinds, chosen):
    """Tiles of 68 x 64 one beside the other, the chosen one dark."""
    for i, draw in enumerate(kinds):
        active = i == chosen
        x0 = 1 + 69 * i
        c.rounded(x0 + 2, 2, x0 + 66, 62, 9, ACTIVE_TILE if active else TILE)
        sub = Canvas(64, 64)
        draw(sub, ACTIVE_INK if active else INK)
        for y in range(64):
            for x in range(64):
                r, g, b, a = sub.pixels[y * 64 + x]
                if a > 0 and 0 <= x0 + 2 + x - 2 < c.width:
                    c._blend(x0 + x, y, r, g, b, a)


def images():
    out = {}
    for name, draw in list(BRUSHES.items()) + list(STAMPS.items()):
        for suffix, active in ((".png", False), ("_active.png", True)):
            out[name + suffix] = (SIZE, SIZE, lambda c, d=draw, a=active: brush_icon(d)(c, a))
    volume = [g_bubble, g_smooth, g_robustsmooth]
    surface = [g_bubble, g_smooth]
    for name, kinds, chosen, width in (
            ("bubble_smooth_active.png", volume, 0, 206),
            ("shrink_smooth_active.png", volume, 1, 206),
            ("robost_smooth_active.png", volume, 2, 206),
            ("surface_bubble_smooth_active.png", surface, 0, 136),
            ("surface_shrink_smooth_active.png", surface, 1, 136)):
        out[name] = (width, 64, lambda c, k=kinds, i=chosen: smoothing_strip(c, k, i))
    # The local mesh edits' pictures: a face pressed in, a hole cut, a re-tiled patch.
    out["stamp_createFace.png"] = (SIZE, SIZE, lambda c: (tile(c, False), c.polygon(
        [(32, 12), (52, 28), (44, 52), (20, 52), (12, 28)], ACCENT)))
    out["stamp_createHole.png"] = (SIZE, SIZE, lambda c: (tile(c, False), c.ring(32, 32, 16, 3, ACCENT)))
    out["heal1.png"] = (SIZE, SIZE, lambda c: (tile(c, False), mesh_grid(c, INK, 10), c.circle(32, 32, 8, ACCENT)))
    # The mark over a row under the pointer: a thin frame round the icon.
    out["brush_hover.png"] = (64, 64, lambda c: c.frame(1, 1, 63, 63, 9, 2, ACCENT))
    return out


def main(argv):
    table = images()
    if "--list" in argv:
        for name in sorted(table):
            print(name)
        return 0
    for name, (width, height, draw) in sorted(table.items()):
        canvas = Canvas(width, height)
        draw(canvas)
        write_file(os.path.join(HERE, name), canvas.png())
    print("make_brush_icons: wrote %d images to %s" % (len(table), HERE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
