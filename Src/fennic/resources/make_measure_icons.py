#!/usr/bin/env python3
"""Draws the measuring bar's icons into this folder.

The measure-operation list and the direction list of the measuring bar name
these images: one tile per measure operation (a wall with an arrow into or out
of it, nearest or farthest, two points, a point, a cylinder) and per direction
(the surface normal, the X, Y and Z axes in their usual colours). The
"_active" variant is the same picture on the darker tile of a chosen row.

    python3 Src/fennic/resources/make_measure_icons.py

The images are checked in; the build does not run this script.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))

from make_ui_images import Canvas, write_file  # noqa: E402

TILE = "#ddd7d3"
ACTIVE_TILE = "#8d8884"
INK = "#6b6864"
ACTIVE_INK = "#ffffff"
ACCENT = "#c9603a"
SIZE = 64


def wall(c, ink, x0, x1):
    c.rect(x0, 12, x1, 52, ink, 0.35)


def draw_min_interior(c, ink):
    wall(c, ink, 14, 50)
    c.arrow(14, 32, 50, 32, 3, 7, ACCENT)


def draw_min_exterior(c, ink):
    wall(c, ink, 8, 24)
    wall(c, ink, 40, 56)
    c.arrow(24, 32, 40, 32, 3, 6, ACCENT)


def draw_max_interior(c, ink):
    wall(c, ink, 6, 22)
    wall(c, ink, 42, 58)
    c.arrow(6, 32, 58, 32, 3, 7, ACCENT)


def draw_max_exterior(c, ink):
    wall(c, ink, 4, 14)
    wall(c, ink, 28, 36)
    wall(c, ink, 50, 60)
    c.arrow(14, 32, 60, 32, 3, 6, ACCENT)


def draw_point_to_point(c, ink):
    c.line([(16, 46), (48, 18)], 3, ink)
    c.circle(16, 46, 5, ACCENT)
    c.circle(48, 18, 5, ACCENT)


def draw_point_coord(c, ink):
    c.line([(12, 52), (12, 12)], 2, ink)
    c.line([(12, 52), (52, 52)], 2, ink)
    c.line([(12, 30), (34, 30), (34, 52)], 1.5, ink, 0.6)
    c.circle(34, 30, 5, ACCENT)


def draw_fit_cylinder(c, ink):
    c.rect(18, 16, 46, 48, ink, 0.35)
    c.ring(32, 16, 14, 2, ink)
    c.ring(32, 48, 14, 2, ink)
    for x, y in ((20, 22), (26, 36), (40, 28), (44, 42), (32, 44)):
        c.circle(x, y, 2.5, ACCENT)


def draw_normal(c, ink):
    c.rect(10, 44, 54, 50, ink, 0.5)
    c.arrow(32, 44, 32, 12, 3, 8, ACCENT)


def axis(colour):
    def draw(c, ink):
        c.arrow(12, 32, 52, 32, 4, 9, colour)
    return draw


ICONS = {
    "measure_minInterior": draw_min_interior,
    "measure_minExterior": draw_min_exterior,
    "measure_maxInterior": draw_max_interior,
    "measure_maxExterior": draw_max_exterior,
    "measure_pointToPoint": draw_point_to_point,
    "measure_pointCoord": draw_point_coord,
    "measure_fitCylinder": draw_fit_cylinder,
    "measure_normal": draw_normal,
    "measure_axisX": axis("#d03c32"),
    "measure_axisY": axis("#3ca046"),
    "measure_axisZ": axis("#3264c8"),
}


def main():
    for base, draw in ICONS.items():
        for suffix, tile, ink in (("", TILE, INK), ("_active", ACTIVE_TILE, ACTIVE_INK)):
            canvas = Canvas(SIZE, SIZE)
            canvas.rounded(2, 2, SIZE - 2, SIZE - 2, 6, tile)
            draw(canvas, ink)
            write_file(os.path.join(HERE, base + suffix + ".png"), canvas.png())


if __name__ == "__main__":
    main()
