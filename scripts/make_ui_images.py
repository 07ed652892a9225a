#!/usr/bin/env python3
"""Draws the program's interface images into Src/fennic/resources.

The style sheets and button tables of the program name these images: slider
tracks and knobs, the toggle switch, drop-down and spin-box arrows, the tool
pane's button backgrounds and category icons, the palettes' tool icons, the
hot box's buttons and the window icon. Each is drawn here from simple shapes in
the interface's palette, so that the set is consistent and can be redrawn:

    python3 scripts/make_ui_images.py            # writes every image
    python3 scripts/make_ui_images.py --list     # names the images, writes none

Only the standard library is used. Shapes are sampled 4 x 4 times a pixel.
The images are checked in; the build does not run this script. The other
images of the resources (the shader icons, the object browser's buttons, the
check box and others) are not drawn here.
"""

import math
import os
import struct
import sys
import zlib

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Src", "fennic", "resources")

# The interface palette.
INK = "#6b6864"         # text, lines and borders
DARK = "#444240"        # list text; lines under the pointer
MID = "#96938f"         # frames
SOFT = "#a5a19d"        # hover and selection
FIELD = "#c2bdb9"       # field borders
PALE = "#d0cac7"        # disabled
PANEL = "#ede8e4"       # panel background
BUTTON = "#afa19d"      # button background
WHITE = "#ffffff"


def rgba(colour, alpha=1.0):
    colour = colour.lstrip("#")
    return (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16), alpha)


def inside_rounded(x0, y0, x1, y1, radius):
    """The test of a point against a box with rounded corners."""
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


class Canvas:
    """An RGBA image that shapes are painted onto with coverage anti-aliasing."""

    SAMPLES = 4

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    # ---- painting ------------------------------------------------------------

    def coverage(self, inside, box=None):
        """(x, y, share) for each pixel of the box with samples for which inside(x, y) holds."""
        x0, y0, x1, y1 = box if box is not None else (0, 0, self.width, self.height)
        n = self.SAMPLES
        offsets = [(k + 0.5) / n for k in range(n)]
        for py in range(max(0, int(math.floor(y0))), min(self.height, int(math.ceil(y1)))):
            for px in range(max(0, int(math.floor(x0))), min(self.width, int(math.ceil(x1)))):
                hits = sum(1 for oy in offsets for ox in offsets if inside(px + ox, py + oy))
                if hits:
                    yield px, py, hits / (n * n)

    def paint(self, inside, colour, box=None, alpha=1.0):
        """Covers every pixel by the share of its samples for which inside(x, y) holds."""
        r, g, b, a = rgba(colour, alpha) if isinstance(colour, str) else colour
        for px, py, share in self.coverage(inside, box):
            self._blend(px, py, r, g, b, a * share)

    def erase(self, inside, box):
        """Takes away what was painted, by the same shares."""
        for px, py, share in self.coverage(inside, box):
            self.pixels[py * self.width + px][3] *= 1.0 - share

    def _blend(self, x, y, r, g, b, a):
        p = self.pixels[y * self.width + x]
        out_a = a + p[3] * (1.0 - a)
        if out_a <= 0.0:
            return
        for k, c in enumerate((r, g, b)):
            p[k] = (c * a + p[k] * p[3] * (1.0 - a)) / out_a
        p[3] = out_a

    # ---- shapes ---------------------------------------------------------------

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        self.paint(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1), alpha)

    def rounded(self, x0, y0, x1, y1, radius, colour, alpha=1.0):
        self.paint(inside_rounded(x0, y0, x1, y1, radius), colour, (x0, y0, x1, y1), alpha)

    def frame(self, x0, y0, x1, y1, radius, width, line, fill=None):
        """A rounded box: its border of the given width, filled inside (or left clear)."""
        self.rounded(x0, y0, x1, y1, radius, line)
        inner = (x0 + width, y0 + width, x1 - width, y1 - width)
        self.rounded(*inner, max(0.0, radius - width), fill or line)
        if fill is None:
            self.clear_rounded(*inner, max(0.0, radius - width))

    def clear_rounded(self, x0, y0, x1, y1, radius):
        self.erase(inside_rounded(x0, y0, x1, y1, radius), (x0, y0, x1, y1))

    def circle(self, cx, cy, radius, colour, alpha=1.0):
        self.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius, colour,
                   (cx - radius, cy - radius, cx + radius, cy + radius), alpha)

    def ring(self, cx, cy, radius, width, colour, alpha=1.0, start=None, end=None):
        """A circle's outline; with start and end (degrees, counter-clockwise from +x, y up) an arc."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - radius) > width / 2.0:
                return False
            if start is None:
                return True
            angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
            return (angle - start) % 360.0 <= (end - start) % 360.0
        reach = radius + width
        self.paint(inside, colour, (cx - reach, cy - reach, cx + reach, cy + reach), alpha)

    def polygon(self, points, colour, alpha=1.0):
        def inside(x, y):
            odd = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(inside, colour, (min(xs), min(ys), max(xs), max(ys)), alpha)

    def line(self, points, width, colour, alpha=1.0, closed=False):
        """A polyline of the given width with round joins and ends."""
        segments = list(zip(points, points[1:]))
        if closed:
            segments.append((points[-1], points[0]))
        half = width / 2.0

        def inside(x, y):
            for (ax, ay), (bx, by) in segments:
                dx, dy = bx - ax, by - ay
                length2 = dx * dx + dy * dy
                t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                    return True
            return False
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(inside, colour, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half), alpha)

    def arrow(self, x0, y0, x1, y1, width, head, colour):
        """A line from (x0, y0) to (x1, y1) with a filled head at its end."""
        angle = math.atan2(y1 - y0, x1 - x0)
        bx = x1 - head * math.cos(angle)
        by = y1 - head * math.sin(angle)
        self.line([(x0, y0), (bx, by)], width, colour)
        spread = head * 0.65
        self.polygon([(x1, y1),
                      (bx + spread * math.sin(angle), by - spread * math.cos(angle)),
                      (bx - spread * math.sin(angle), by + spread * math.cos(angle))], colour)

    def shaded_ball(self, cx, cy, radius, light, dark):
        """A disc shaded from light at its upper left to dark at its lower right."""
        lr, lg, lb, _ = rgba(light)
        dr, dg, db, _ = rgba(dark)
        hx, hy = cx - radius * 0.35, cy - radius * 0.35
        disc = lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        for px, py, share in self.coverage(disc, (cx - radius, cy - radius, cx + radius, cy + radius)):
            t = min(1.0, math.hypot(px + 0.5 - hx, py + 0.5 - hy) / (radius * 1.4))
            self._blend(px, py, lr + (dr - lr) * t, lg + (dg - lg) * t, lb + (db - lb) * t, share)

    # ---- output ----------------------------------------------------------------

    def rows(self):
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
            yield bytes(row)

    def png(self):
        raw = b"".join(b"\x00" + row for row in self.rows())

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

    def dib(self):
        """The image as an icon file's bitmap: BGRA rows from the bottom, then the (empty) AND mask."""
        header = struct.pack("<IiiHHIIiiII", 40, self.width, self.height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        rows = list(self.rows())
        for row in reversed(rows):
            for x in range(self.width):
                r, g, b, a = row[4 * x:4 * x + 4]
                pixels += bytes((b, g, r, a))
        mask_row = ((self.width + 31) // 32) * 4
        return header + bytes(pixels) + bytes(mask_row * self.height)


def write_ico(path, canvases):
    entries = b""
    images = b""
    offset = 6 + 16 * len(canvases)
    for canvas in canvases:
        data = canvas.dib()
        entries += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    write_file(path, struct.pack("<HHH", 0, 1, len(canvases)) + entries + images)


def write_file(path, data):
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


# ---- the images ----------------------------------------------------------------------

IMAGES = {}


def image(name, width, height):
    """Registers a drawing function for the image of that name and size."""
    def register(draw):
        IMAGES[name] = (width, height, draw)
        return draw
    return register


def variants(names_and_colours, width, height, draw):
    for name, colours in names_and_colours:
        IMAGES[name] = (width, height, lambda c, colours=colours: draw(c, *colours))


# Sliders: the knob (drawn at its own size) and the track (stretched along the groove).
def knob(c, fill, line):
    c.rounded(1, 1, 13, 17, 3.5, line)
    c.rounded(2.2, 2.2, 11.8, 15.8, 2.4, fill)


variants([("slider_normal.png", (WHITE, INK)), ("slider_active.png", (SOFT, DARK))], 14, 18, knob)


def groove(c, fill, line):
    c.rounded(0, 7, c.width, 13, 3, line)
    c.rounded(1, 8, c.width - 1, 12, 2, fill)


for suffix in ("", "_168"):
    variants([("slidergroove%s.png" % suffix, (FIELD, MID)),
              ("slidergroove_disabled%s.png" % suffix, (PANEL, PALE))], 64, 20, groove)


# Drop-downs, menus and headers.
# 16 x 16 with the arrow in the middle: the drop-down's arrow button stretches
# it over the whole button; the combo box and the panel header draw it as is.
@image("expandarrow.png", 16, 16)
def _(c):
    c.polygon([(3.5, 5.5), (12.5, 5.5), (8, 10.5)], INK)


@image("collapse.png", 16, 16)
def _(c):
    c.polygon([(3.5, 10.5), (12.5, 10.5), (8, 5.5)], INK)


@image("menu_arrow.png", 6, 10)
def _(c):
    c.polygon([(0.5, 0.5), (5.5, 5), (0.5, 9.5)], INK)


# The toggle switch: the track (stretched over the button) and its knob.
@image("toggle_slider.png", 27, 16)
def _(c):
    c.rounded(0.5, 1.5, 26.5, 14.5, 6.5, MID)
    c.rounded(1.5, 2.5, 25.5, 13.5, 5.5, FIELD)


@image("toggle_button.png", 14, 14)
def _(c):
    c.circle(7, 7, 6.5, INK)
    c.circle(7, 7, 5.3, WHITE)


# Spin boxes: the entry's field and the up and down arrows.
@image("spinner_text_entry.png", 48, 16)
def _(c):
    c.rect(0, 0, 48, 16, FIELD)
    c.rect(1, 1, 47, 15, WHITE)


def spin_arrow(c, up, colour):
    if up:
        c.polygon([(4, 6), (12, 6), (8, 1.5)], colour)
    else:
        c.polygon([(4, 1), (12, 1), (8, 5.5)], colour)


variants([("increase_normal.png", (True, INK)), ("increase_active.png", (True, DARK)),
          ("decrease_normal.png", (False, INK)), ("decrease_active.png", (False, DARK))], 16, 7, spin_arrow)


# The tool tip's help button.
def help_button(c, ring_colour, fill):
    c.circle(20, 20, 18, ring_colour)
    c.circle(20, 20, 15, fill)
    c.ring(20, 15.5, 5.5, 3.4, ring_colour, start=-60, end=180)
    c.line([(22.8, 20.3), (20, 23), (20, 25.5)], 3.4, ring_colour)
    c.circle(20, 31, 2.2, ring_colour)


variants([("help_button2x.png", (INK, WHITE)), ("help_button2x_hover.png", (DARK, PANEL))], 40, 40, help_button)


# Settings buttons: a gear.
def gear(c, colour, size):
    s = size / 32.0
    cx = cy = size / 2.0
    # Eight square teeth: two outer corners, then two inner ones, per tooth.
    outline = []
    for k in range(8):
        for side in (-1, 1):
            angle = math.radians(k * 45 + side * 11)
            outline.append((cx + 14.5 * s * math.cos(angle), cy + 14.5 * s * math.sin(angle)))
        for side in (-1, 1):
            angle = math.radians(k * 45 + 22.5 + side * 11)
            outline.append((cx + 10.5 * s * math.cos(angle), cy + 10.5 * s * math.sin(angle)))
    c.polygon(outline, colour)
    c.clear_rounded(cx - 5 * s, cy - 5 * s, cx + 5 * s, cy + 5 * s, 5 * s)


IMAGES["setting_normal.png"] = (32, 32, lambda c: gear(c, INK, 32))
IMAGES["setting_hover.png"] = (32, 32, lambda c: gear(c, DARK, 32))
IMAGES["adv_settings_enabled2x.png"] = (30, 30, lambda c: gear(c, INK, 30))


# The tool pane's button backgrounds, in its three button sizes.
def tool_background(c, fill, line):
    c.rect(0, 0, c.width, c.height, line)
    c.rect(1, 1, c.width - 1, c.height - 1, fill)


for suffix, size in (("", 68), ("-54x54", 54), ("-44x44", 44)):
    for state, colours in (("normal", (PANEL, "#b0aca8")), ("hover", ("#e2ddd9", MID)), ("active", ("#cfc9c5", INK))):
        name = "tool-background-%s%s.png" % (state, suffix)
        if name != "tool-background-normal.png":  # the program's own
            IMAGES[name] = (size, size, lambda c, colours=colours: tool_background(c, *colours))


# ---- glyphs --------------------------------------------------------------------------
#
# Each glyph draws into a 32 x 32 square at (ox, oy) scaled by s, in the given colour.

def tray(c, ox, oy, s, colour):
    c.line([(ox + 5 * s, oy + 19 * s), (ox + 5 * s, oy + 28 * s), (ox + 27 * s, oy + 28 * s), (ox + 27 * s, oy + 19 * s)],
           3 * s, colour)


def g_import(c, ox, oy, s, colour):
    c.arrow(ox + 16 * s, oy + 3 * s, ox + 16 * s, oy + 21 * s, 3.2 * s, 8 * s, colour)
    tray(c, ox, oy, s, colour)


def g_export(c, ox, oy, s, colour):
    c.arrow(ox + 16 * s, oy + 22 * s, ox + 16 * s, oy + 3 * s, 3.2 * s, 8 * s, colour)
    tray(c, ox, oy, s, colour)


def facet_points(ox, oy, s, radius=13):
    return [(ox + 16 * s + radius * s * math.cos(math.radians(90 + 60 * k)),
             oy + 16 * s - radius * s * math.sin(math.radians(90 + 60 * k))) for k in range(6)]


def g_fennic(c, ox, oy, s, colour):
    points = facet_points(ox, oy, s)
    c.line(points, 2.6 * s, colour, closed=True)
    centre = (ox + 16 * s, oy + 16 * s)
    for k in (0, 2, 4):
        c.line([centre, points[k]], 2 * s, colour)


def g_select(c, ox, oy, s, colour):
    tip = [(8, 3), (8, 26), (13.5, 20.5), (18, 29), (22, 27), (17.5, 18.5), (25, 18.5)]
    c.polygon([(ox + x * s, oy + y * s) for x, y in tip], colour)


def g_sculpt(c, ox, oy, s, colour):
    c.line([(ox + 26 * s, oy + 4 * s), (ox + 14 * s, oy + 18 * s)], 3.4 * s, colour)
    c.polygon([(ox + 11 * s, oy + 16 * s), (ox + 17 * s, oy + 21 * s), (ox + 10 * s, oy + 28 * s),
               (ox + 4 * s, oy + 28 * s), (ox + 5 * s, oy + 22 * s)], colour)


def g_stamp(c, ox, oy, s, colour):
    c.rounded(ox + 12 * s, oy + 3 * s, ox + 20 * s, oy + 14 * s, 3 * s, colour)
    c.polygon([(ox + 9 * s, oy + 14 * s), (ox + 23 * s, oy + 14 * s), (ox + 27 * s, oy + 21 * s),
               (ox + 5 * s, oy + 21 * s)], colour)
    c.rect(ox + 4 * s, oy + 25 * s, ox + 28 * s, oy + 28 * s, colour)


def g_edit(c, ox, oy, s, colour):
    c.line([(ox + 7 * s, oy + 25 * s), (ox + 23 * s, oy + 9 * s)], 5 * s, colour)
    c.ring(ox + 24 * s, oy + 8 * s, 5 * s, 3 * s, colour, start=135, end=315)
    c.circle(ox + 7 * s, oy + 25 * s, 3 * s, colour)


def g_analysis(c, ox, oy, s, colour):
    c.ring(ox + 13 * s, oy + 13 * s, 8.5 * s, 3 * s, colour)
    c.line([(ox + 19.5 * s, oy + 19.5 * s), (ox + 27 * s, oy + 27 * s)], 4.2 * s, colour)


def g_shader(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 12 * s, 2.6 * s, colour)
    c.circle(ox + 16 * s, oy + 16 * s, 10.8 * s, colour, alpha=0.35)
    c.circle(ox + 11.5 * s, oy + 11.5 * s, 3.2 * s, WHITE, alpha=0.9)


def g_print(c, ox, oy, s, colour):
    c.rect(ox + 4 * s, oy + 4 * s, ox + 28 * s, oy + 7 * s, colour)
    c.polygon([(ox + 12 * s, oy + 7 * s), (ox + 20 * s, oy + 7 * s), (ox + 20 * s, oy + 11 * s),
               (ox + 16 * s, oy + 16 * s), (ox + 12 * s, oy + 11 * s)], colour)
    for k, width in enumerate((10, 14, 18)):
        y = oy + (19 + 3.5 * k) * s
        c.rect(ox + (16 - width / 2.0) * s, y, ox + (16 + width / 2.0) * s, y + 2.5 * s, colour)


def g_mirror(c, ox, oy, s, colour):
    for y in range(2, 30, 6):
        c.rect(ox + 15 * s, oy + y * s, ox + 17 * s, oy + (y + 3.5) * s, colour)
    c.polygon([(ox + 12 * s, oy + 6 * s), (ox + 12 * s, oy + 26 * s), (ox + 3 * s, oy + 26 * s)], colour)
    c.line([(ox + 20 * s, oy + 6 * s), (ox + 20 * s, oy + 26 * s), (ox + 29 * s, oy + 26 * s)], 2.4 * s, colour,
           closed=True)


def g_duplicate(c, ox, oy, s, colour):
    c.line([(ox + 4 * s, oy + 4 * s), (ox + 20 * s, oy + 4 * s), (ox + 20 * s, oy + 20 * s), (ox + 4 * s, oy + 20 * s)],
           2.6 * s, colour, closed=True)
    c.rect(ox + 11 * s, oy + 11 * s, ox + 29 * s, oy + 29 * s, colour)


def g_transform(c, ox, oy, s, colour):
    centre = (ox + 16 * s, oy + 16 * s)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        c.arrow(centre[0], centre[1], centre[0] + dx * 14 * s, centre[1] + dy * 14 * s, 2.8 * s, 6.5 * s, colour)


def g_align(c, ox, oy, s, colour):
    c.rect(ox + 4 * s, oy + 3 * s, ox + 6.5 * s, oy + 29 * s, colour)
    for y, length in ((6, 20), (13.5, 13), (21, 17)):
        c.rect(ox + 9 * s, oy + y * s, ox + (9 + length) * s, oy + (y + 5) * s, colour)


def g_pivot(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 7 * s, 2.6 * s, colour)
    c.circle(ox + 16 * s, oy + 16 * s, 2.6 * s, colour)
    for a, b in (((16, 2), (16, 8)), ((16, 24), (16, 30)), ((2, 16), (8, 16)), ((24, 16), (30, 16))):
        c.line([(ox + a[0] * s, oy + a[1] * s), (ox + b[0] * s, oy + b[1] * s)], 2.6 * s, colour)


def g_plane_cut(c, ox, oy, s, colour):
    c.line([(ox + 6 * s, oy + 6 * s), (ox + 26 * s, oy + 6 * s), (ox + 26 * s, oy + 26 * s), (ox + 6 * s, oy + 26 * s)],
           2.4 * s, colour, closed=True)
    c.polygon([(ox + 2 * s, oy + 21 * s), (ox + 22 * s, oy + 13 * s), (ox + 30 * s, oy + 13 * s),
               (ox + 10 * s, oy + 21 * s)], colour)


def g_close_cracks(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 6 * s, ox + 12 * s, oy + 26 * s, colour)
    c.rect(ox + 20 * s, oy + 6 * s, ox + 29 * s, oy + 26 * s, colour)
    c.line([(ox + 16 * s, oy + 4 * s), (ox + 13.5 * s, oy + 10 * s), (ox + 18.5 * s, oy + 16 * s),
            (ox + 13.5 * s, oy + 22 * s), (ox + 16 * s, oy + 28 * s)], 2 * s, colour)


def g_face_groups(c, ox, oy, s, colour):
    for (x, y), alpha in (((4, 4), 1.0), ((17, 4), 0.45), ((4, 17), 0.45), ((17, 17), 1.0)):
        c.rect(ox + x * s, oy + y * s, ox + (x + 11) * s, oy + (y + 11) * s, colour, alpha)


def cube(c, ox, oy, s, colour, filled):
    top = [(16, 3), (28, 9.5), (16, 16), (4, 9.5)]
    left = [(4, 9.5), (16, 16), (16, 29), (4, 22.5)]
    right = [(16, 16), (28, 9.5), (28, 22.5), (16, 29)]
    if filled:
        for face, alpha in ((top, 0.55), (left, 1.0), (right, 0.78)):
            c.polygon([(ox + x * s, oy + y * s) for x, y in face], colour, alpha)
    else:
        for face in (top, left, right):
            c.line([(ox + x * s, oy + y * s) for x, y in face], 2.2 * s, colour, closed=True)


def g_make_solid(c, ox, oy, s, colour):
    cube(c, ox, oy, s, colour, True)


def g_hollow(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 11 * s, 5 * s, colour)
    c.ring(ox + 16 * s, oy + 16 * s, 6.5 * s, 1.2 * s, colour, alpha=0.6)


def g_separate_shells(c, ox, oy, s, colour):
    c.circle(ox + 10 * s, oy + 12 * s, 7.5 * s, colour)
    c.ring(ox + 22 * s, oy + 21 * s, 7 * s, 2.6 * s, colour)


def g_add_tube(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 26 * s, 15 * s, 6 * s, colour, start=20, end=160)
    c.circle(ox + 3.5 * s, oy + 20 * s, 3 * s, colour)
    c.circle(ox + 28.5 * s, oy + 20 * s, 3 * s, colour)


def g_complex(c, ox, oy, s, colour):
    a, b, d = (16, 3), (29, 28), (3, 28)
    mids = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), ((b[0] + d[0]) / 2, (b[1] + d[1]) / 2),
            ((d[0] + a[0]) / 2, (d[1] + a[1]) / 2)]
    pt = lambda p: (ox + p[0] * s, oy + p[1] * s)
    c.line([pt(a), pt(b), pt(d)], 2.4 * s, colour, closed=True)
    c.line([pt(m) for m in mids], 2 * s, colour, closed=True)


def g_decompose(c, ox, oy, s, colour):
    for x, y in ((3, 3), (18, 3), (3, 18), (18, 18)):
        c.rounded(ox + x * s, oy + y * s, ox + (x + 11) * s, oy + (y + 11) * s, 2 * s, colour)


def g_combine(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 3 * s, ox + 19 * s, oy + 19 * s, colour, 0.55)
    c.rect(ox + 13 * s, oy + 13 * s, ox + 29 * s, oy + 29 * s, colour)


def g_pattern(c, ox, oy, s, colour):
    for y in (7, 16, 25):
        for x in (7, 16, 25):
            c.circle(ox + x * s, oy + y * s, 3.2 * s, colour)


def g_unwrap(c, ox, oy, s, colour):
    cells = [(11, 2), (2, 11), (11, 11), (20, 11), (11, 20)]
    for x, y in cells:
        c.line([(ox + x * s, oy + y * s), (ox + (x + 9) * s, oy + y * s), (ox + (x + 9) * s, oy + (y + 9) * s),
                (ox + x * s, oy + (y + 9) * s)], 2 * s, colour, closed=True)


def g_make_slices(c, ox, oy, s, colour):
    for k in range(3):
        y = 5 + 8.5 * k
        c.polygon([(ox + 8 * s, oy + y * s), (ox + 29 * s, oy + y * s), (ox + 24 * s, oy + (y + 5.5) * s),
                   (ox + 3 * s, oy + (y + 5.5) * s)], colour)


def two_discs(c, ox, oy, s, colour, kind):
    a = (ox + 12 * s, oy + 16 * s)
    b = (ox + 20 * s, oy + 16 * s)
    r = 9 * s
    in_a = lambda x, y: (x - a[0]) ** 2 + (y - a[1]) ** 2 <= r * r
    in_b = lambda x, y: (x - b[0]) ** 2 + (y - b[1]) ** 2 <= r * r
    shape = {"union": lambda x, y: in_a(x, y) or in_b(x, y),
             "intersection": lambda x, y: in_a(x, y) and in_b(x, y),
             "difference": lambda x, y: in_a(x, y) and not in_b(x, y)}[kind]
    c.paint(shape, colour)
    c.ring(a[0], a[1], r, 1.6 * s, colour)
    c.ring(b[0], b[1], r, 1.6 * s, colour)


def g_magnifier(c, ox, oy, s, colour):
    g_analysis(c, ox, oy, s, colour)


def g_measure(c, ox, oy, s, colour):
    c.polygon([(ox + 2 * s, oy + 21 * s), (ox + 21 * s, oy + 2 * s), (ox + 30 * s, oy + 11 * s),
               (ox + 11 * s, oy + 30 * s)], colour)
    for k in range(5):
        t = 5 + 3.6 * k
        x, y = ox + (2 + t) * s, oy + (21 - t) * s
        length = 5.5 if k % 2 == 0 else 3.5
        c.line([(x, y), (x + length * 0.7 * s, y + length * 0.7 * s)], 1.4 * s, WHITE)


def g_mesh_query(c, ox, oy, s, colour):
    c.line([(ox + 3 * s, oy + 27 * s), (ox + 15 * s, oy + 5 * s), (ox + 27 * s, oy + 27 * s)], 2.4 * s, colour,
           closed=True)
    c.line([(ox + 15 * s, oy + 5 * s), (ox + 15 * s, oy + 27 * s)], 2 * s, colour)
    c.circle(ox + 15 * s, oy + 19 * s, 4 * s, colour)


def g_orient(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 27 * s, ox + 29 * s, oy + 29.5 * s, colour)
    c.ring(ox + 16 * s, oy + 15 * s, 9 * s, 2.8 * s, colour, start=200, end=100)
    c.polygon([(ox + 25 * s, oy + 9 * s), (ox + 29 * s, oy + 17 * s), (ox + 20.5 * s, oy + 15 * s)], colour)


def g_overhangs(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 4 * s, ox + 29 * s, oy + 10 * s, colour)
    c.rect(ox + 13 * s, oy + 10 * s, ox + 19 * s, oy + 28 * s, colour)
    for x in (6, 25):
        c.line([(ox + x * s, oy + 14 * s), (ox + x * s, oy + 26 * s)], 2 * s, colour, alpha=0.6)


def g_packing(c, ox, oy, s, colour):
    c.line([(ox + 3 * s, oy + 3 * s), (ox + 29 * s, oy + 3 * s), (ox + 29 * s, oy + 29 * s), (ox + 3 * s, oy + 29 * s)],
           2 * s, colour, closed=True)
    c.rect(ox + 6 * s, oy + 6 * s, ox + 17 * s, oy + 17 * s, colour)
    c.rect(ox + 19 * s, oy + 6 * s, ox + 26 * s, oy + 26 * s, colour, 0.7)
    c.rect(ox + 6 * s, oy + 19 * s, ox + 17 * s, oy + 26 * s, colour, 0.5)


def g_slicing(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 12 * s, 2.4 * s, colour)
    for y in (10, 16, 22):
        half = math.sqrt(max(0.0, 144 - (y - 16) ** 2))
        c.line([(ox + (16 - half) * s, oy + y * s), (ox + (16 + half) * s, oy + y * s)], 1.8 * s, colour)


def g_stability(c, ox, oy, s, colour):
    c.polygon([(ox + 16 * s, oy + 3 * s), (ox + 27 * s, oy + 25 * s), (ox + 5 * s, oy + 25 * s)], colour)
    c.rect(ox + 2 * s, oy + 26.5 * s, ox + 30 * s, oy + 29 * s, colour)
    c.circle(ox + 16 * s, oy + 18 * s, 2.6 * s, WHITE)


def g_strength(c, ox, oy, s, colour):
    c.rect(ox + 2 * s, oy + 20 * s, ox + 30 * s, oy + 25 * s, colour)
    c.polygon([(ox + 2 * s, oy + 25 * s), (ox + 7 * s, oy + 25 * s), (ox + 4.5 * s, oy + 30 * s)], colour)
    c.polygon([(ox + 25 * s, oy + 25 * s), (ox + 30 * s, oy + 25 * s), (ox + 27.5 * s, oy + 30 * s)], colour)
    c.arrow(ox + 16 * s, oy + 2 * s, ox + 16 * s, oy + 18 * s, 3 * s, 7 * s, colour)


def g_thickness(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 4 * s, ox + 29 * s, oy + 7 * s, colour)
    c.rect(ox + 3 * s, oy + 25 * s, ox + 29 * s, oy + 28 * s, colour)
    c.arrow(ox + 16 * s, oy + 16 * s, ox + 16 * s, oy + 8.5 * s, 2.4 * s, 5 * s, colour)
    c.arrow(ox + 16 * s, oy + 16 * s, ox + 16 * s, oy + 23.5 * s, 2.4 * s, 5 * s, colour)


def g_units(c, ox, oy, s, colour):
    c.rect(ox + 3 * s, oy + 8 * s, ox + 5.5 * s, oy + 24 * s, colour)
    c.rect(ox + 26.5 * s, oy + 8 * s, ox + 29 * s, oy + 24 * s, colour)
    c.arrow(ox + 16 * s, oy + 16 * s, ox + 6.5 * s, oy + 16 * s, 2.4 * s, 6 * s, colour)
    c.arrow(ox + 16 * s, oy + 16 * s, ox + 25.5 * s, oy + 16 * s, 2.4 * s, 6 * s, colour)


def g_surface_brush(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 40 * s, 26 * s, 2.6 * s, colour, start=50, end=130)
    c.ring(ox + 16 * s, oy + 14 * s, 8 * s, 2.6 * s, colour)
    c.circle(ox + 16 * s, oy + 14 * s, 2.6 * s, colour)


def g_volume_brush(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 12 * s, 2.6 * s, colour)
    c.ring(ox + 16 * s, oy + 16 * s, 12 * s, 1.8 * s, colour, start=190, end=350)
    c.circle(ox + 16 * s, oy + 16 * s, 3 * s, colour)


def g_select_brush(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 12 * s, 2.6 * s, colour)
    c.circle(ox + 16 * s, oy + 16 * s, 7.5 * s, colour, alpha=0.5)


def g_select_lasso(c, ox, oy, s, colour):
    points = [(ox + (16 + 13 * math.cos(t)) * s, oy + (12 + 8 * math.sin(t)) * s)
              for t in [math.radians(a) for a in range(110, 110 + 330, 15)]]
    c.line(points, 2.4 * s, colour)
    c.line([points[-1], (ox + 10 * s, oy + 22 * s), (ox + 13 * s, oy + 28 * s), (ox + 8 * s, oy + 30 * s)],
           2.4 * s, colour)


def g_folder(c, ox, oy, s, colour):
    c.polygon([(ox + 3 * s, oy + 7 * s), (ox + 12 * s, oy + 7 * s), (ox + 15 * s, oy + 10 * s),
               (ox + 29 * s, oy + 10 * s), (ox + 29 * s, oy + 26 * s), (ox + 3 * s, oy + 26 * s)], colour)
    c.rect(ox + 5 * s, oy + 13 * s, ox + 27 * s, oy + 24 * s, WHITE, 0.35)


def g_orbit(c, ox, oy, s, colour):
    c.circle(ox + 16 * s, oy + 16 * s, 3.5 * s, colour)
    c.ring(ox + 16 * s, oy + 16 * s, 11 * s, 2.6 * s, colour, start=20, end=160)
    c.ring(ox + 16 * s, oy + 16 * s, 11 * s, 2.6 * s, colour, start=200, end=340)
    c.polygon([(ox + 27 * s, oy + 10 * s), (ox + 31 * s, oy + 18 * s), (ox + 23 * s, oy + 18 * s)], colour)
    c.polygon([(ox + 5 * s, oy + 22 * s), (ox + 1 * s, oy + 14 * s), (ox + 9 * s, oy + 14 * s)], colour)


def g_pan(c, ox, oy, s, colour):
    g_transform(c, ox, oy, s, colour)


def g_zoom(c, ox, oy, s, colour):
    g_analysis(c, ox, oy, s, colour)
    c.line([(ox + 9 * s, oy + 13 * s), (ox + 17 * s, oy + 13 * s)], 2.4 * s, colour)
    c.line([(ox + 13 * s, oy + 9 * s), (ox + 13 * s, oy + 17 * s)], 2.4 * s, colour)


def g_fit(c, ox, oy, s, colour):
    for (x, y), (dx, dy) in (((3, 3), (1, 1)), ((29, 3), (-1, 1)), ((3, 29), (1, -1)), ((29, 29), (-1, -1))):
        c.line([(ox + x * s, oy + (y + 7 * dy) * s), (ox + x * s, oy + y * s), (ox + (x + 7 * dx) * s, oy + y * s)],
               2.6 * s, colour)
    c.rect(ox + 11 * s, oy + 11 * s, ox + 21 * s, oy + 21 * s, colour)


def glyph_image(glyph, size, colour=INK):
    return lambda c: glyph(c, 0, 0, size / 32.0, colour)


# The tool pane's category icons: stretched over the whole button, the glyph
# above the caption; "_center" (buttons without a caption) in the middle.
CATEGORIES = {"import": g_import, "fennic": g_fennic, "select": g_select, "sculpt": g_sculpt,
              "stamp": g_stamp, "edit": g_edit, "analysis": g_analysis, "shader": g_shader,
              "export": g_export, "print": g_print}
for name, glyph in CATEGORIES.items():
    IMAGES[name + ".png"] = (64, 64, lambda c, glyph=glyph: glyph(c, 20, 11, 0.75, INK))
    IMAGES[name + "_center.png"] = (64, 64, lambda c, glyph=glyph: glyph(c, 18, 18, 0.875, INK))

# The palettes' and panel headers' tool icons (drawn at 16 x 16 from 32 x 32).
PALETTE = {"mirror2x.png": g_mirror, "duplicate2x.png": g_duplicate, "transform2x.png": g_transform,
           "align2x.png": g_align, "create_pivot2x.png": g_pivot, "plane_cut2x.png": g_plane_cut,
           "plane_cut.png": g_plane_cut, "close_cracks2x.png": g_close_cracks,
           "generate_face_groups2x.png": g_face_groups, "make_solid2x.png": g_make_solid,
           "hollow2x.png": g_hollow, "separate_shells.png": g_separate_shells, "addtube2x.png": g_add_tube,
           "splitcomplex2x.png": g_complex, "decompose2x.png": g_decompose, "combine2x.png": g_combine,
           "pattern2x.png": g_pattern, "unwrap2x.png": g_unwrap, "make_slices2x.png": g_make_slices,
           "boolean_union2x.png": lambda c, ox, oy, s, k: two_discs(c, ox, oy, s, k, "union"),
           "boolean_intersection2x.png": lambda c, ox, oy, s, k: two_discs(c, ox, oy, s, k, "intersection"),
           "boolean_difference2x.png": lambda c, ox, oy, s, k: two_discs(c, ox, oy, s, k, "difference"),
           "analysis_inspector_icon2x.png": g_magnifier, "analysis_measure_icon2x.png": g_measure,
           "analysis_meshquery_icon2x.png": g_mesh_query, "analysis_orient_icon2x.png": g_orient,
           "analysis_overhangs_icon2x.png": g_overhangs, "analysis_packing_icon2x.png": g_packing,
           "analysis_slicing_icon2x.png": g_slicing, "analysis_stability_icon2x.png": g_stability,
           "analysis_strength_icon2x.png": g_strength, "analysis_thickness_icon2x.png": g_thickness,
           "analysis_units_icon2x.png": g_units}
for name, glyph in PALETTE.items():
    IMAGES[name] = (32, 32, glyph_image(glyph, 32))

# The sculpt strip's icons (16 x 16 widgets), the parts menu's default folder
# icon, and the hot box's navigation icons (32 x 32 icons); the selection
# strip shows its icons at their own size.
IMAGES["select_brush_icon.png"] = (24, 24, glyph_image(g_select_brush, 24))
IMAGES["select_lasso_icon.png"] = (24, 24, glyph_image(g_select_lasso, 24))
for name, glyph in (("brush_surface_icon.png", g_surface_brush), ("brush_volume_icon.png", g_volume_brush),
                    ("fennice_custom.png", g_folder), ("kelOrbit.png", g_orbit), ("kelPan.png", g_pan),
                    ("kelZoom.png", g_zoom), ("kelFit.png", g_fit)):
    IMAGES[name] = (32, 32, glyph_image(glyph, 32))


# The hot box's 46 x 46 buttons: a face per state, and for the mode buttons the
# mode's picture on it.
HOT_STATES = {"normal": ("#dcd7d3", MID), "hover": ("#e9e5e1", INK), "active": (SOFT, DARK)}


def hot_face(c, state):
    fill, line = HOT_STATES[state]
    c.rounded(1, 1, 45, 45, 5, line)
    c.rounded(2.5, 2.5, 43.5, 43.5, 4, fill)


def hot_mode(c, state, picture):
    hot_face(c, state)
    picture(c)


def smooth_ball(c):
    c.shaded_ball(23, 23, 14, "#f4f2f0", INK)


def faceted_ball(c):
    points = facet_points(7, 7, 1.0, 14)
    centre = (23, 23)
    shades = ["#e8e4e1", "#cfcac6", "#a9a49f", "#8a8581", "#9c9793", "#c4bfbb"]
    for k in range(6):
        c.polygon([centre, points[k], points[(k + 1) % 6]], shades[k])


def grouped_ball(c):
    for start, shade in ((90, "#e8e4e1"), (210, "#a9a49f"), (330, "#c4bfbb")):
        c.paint(lambda x, y, start=start: (x - 23) ** 2 + (y - 23) ** 2 <= 196 and
                (math.degrees(math.atan2(23 - y, x - 23)) - start) % 360.0 <= 120.0, shade, (9, 9, 37, 37))
    c.ring(23, 23, 14, 1.2, INK)


def vertex_colours(c):
    for (x, y), colour in (((17, 17), "#d9534f"), ((29, 17), "#5cb85c"), ((23, 28), "#428bca")):
        c.circle(x, y, 7.5, colour, alpha=0.85)


def group_colours(c):
    for start, colour in ((90, "#d9534f"), (210, "#428bca"), (330, "#5cb85c")):
        c.paint(lambda x, y, start=start: (x - 23) ** 2 + (y - 23) ** 2 <= 196 and
                (math.degrees(math.atan2(23 - y, x - 23)) - start) % 360.0 <= 120.0, colour, (9, 9, 37, 37))


# The names are the program's, spellings included.
HOT_NAMES = [
    ("blank_normal_2x.png", "normal", None), ("blank_active_2x.png", "active", None),
    ("nav_button_normal_2x.png", "normal", None), ("nav_button_active_2x.png", "active", None),
    ("normal_1_normal_2x.png", "normal", smooth_ball), ("normal_1_hover-_2x.png", "hover", smooth_ball),
    ("normal_1_active_2x.png", "active", smooth_ball),
    ("normal_2_normal_2x.png", "normal", faceted_ball), ("normal_2-_hover-_2x.png", "hover", faceted_ball),
    ("normal_2_active_2x.png", "active", faceted_ball),
    ("normal_3_normal_2x.png", "normal", grouped_ball), ("normal_3_hover_2x.png", "hover", grouped_ball),
    ("normal_3_active_2x.png", "active", grouped_ball),
    ("colour_1_2x.png", "normal", vertex_colours), ("colour_1_hover_2x.png", "hover", vertex_colours),
    ("colour_1_active_2x.png", "active", vertex_colours),
    ("colour_2_2x.png", "normal", group_colours), ("colour_2_hover_2x.png", "hover", group_colours),
    ("colour_2_active_2x.png", "active", group_colours),
]
for name, state, picture in HOT_NAMES:
    IMAGES[name] = (46, 46, lambda c, state=state, picture=picture:
                    hot_mode(c, state, picture) if picture else hot_face(c, state))


@image("colour_swatch_hover_2x.png", 46, 46)
def _(c):
    c.frame(0.5, 0.5, 45.5, 45.5, 5, 2.5, DARK)


# The launch panel: the first row's icons (48 x 48, above the caption, on the
# button's grey and on the panel colour under the pointer) and the second
# row's pictures (64 x 64, shown until the pointer brings up the caption).
def g_cloud(c, ox, oy, s, colour):
    for x, y, r in ((11, 19, 6.5), (17.5, 14, 8), (24, 19, 6)):
        c.circle(ox + x * s, oy + y * s, r * s, colour)
    c.rect(ox + 11 * s, oy + 19 * s, ox + 24 * s, oy + 25 * s, colour)
    c.arrow(ox + 17.5 * s, oy + 29 * s, ox + 17.5 * s, oy + 18 * s, 2.6 * s, 6 * s, WHITE)


def g_open(c, ox, oy, s, colour):
    g_folder(c, ox, oy, s, colour)


for name, glyph in (("import1.png", g_import), ("open.png", g_open), ("cloud.png", g_cloud)):
    IMAGES[name] = (48, 48, lambda c, glyph=glyph: glyph(c, 4, 4, 40 / 32.0, DARK))


@image("sphere.png", 64, 64)
def _(c):
    c.shaded_ball(32, 32, 22, WHITE, "#5d5a56")


@image("bunny.png", 64, 64)
def _(c):
    light = "#f4f2f0"
    c.paint(lambda x, y: ((x - 30) / 17.0) ** 2 + ((y - 42) / 13.0) ** 2 <= 1.0, light)   # body
    c.circle(44, 30, 9, light)                                                              # head
    c.paint(lambda x, y: ((x - 42) / 3.6) ** 2 + ((y - 14) / 10.0) ** 2 <= 1.0, light)    # ears
    c.paint(lambda x, y: ((x - 49) / 3.4) ** 2 + ((y - 15) / 9.5) ** 2 <= 1.0, light)
    c.circle(14, 40, 4.5, light)                                                            # tail
    c.circle(47, 28, 1.4, DARK)                                                             # eye


@image("plane.png", 64, 64)
def _(c):
    corners = [(6, 40), (40, 26), (58, 34), (24, 50)]
    c.polygon(corners, "#f4f2f0")
    for t in (0.25, 0.5, 0.75):
        a = (6 + 34 * t, 40 - 14 * t)
        b = (24 + 34 * t, 50 - 16 * t)
        c.line([a, b], 1.2, MID)
        a = (6 + 18 * t, 40 + 10 * t)
        b = (40 + 18 * t, 26 + 8 * t)
        c.line([a, b], 1.2, MID)
    c.line(corners, 1.6, INK, closed=True)


@image("keyboard_shortcuts.png", 64, 64)
def _(c):
    c.rounded(6, 18, 58, 46, 4, "#f4f2f0")
    for row, (y, count) in enumerate(((22, 8), (29, 8), (36, 7))):
        x0 = 10 + row * 2
        for k in range(count):
            c.rect(x0 + k * 5.7, y, x0 + k * 5.7 + 4.2, y + 4.5, INK)
    c.rect(20, 40.5, 44, 43.5, INK)                                                         # space bar


# The library tabs' icons (17 x 17).
for name, glyph in (("lib_MeshParts.png", lambda c, ox, oy, s, k: cube(c, ox, oy, s, k, False)),
                    ("lib_Polygons.png", lambda c, ox, oy, s, k: c.line(facet_points(ox, oy, s), 2.6 * s, k,
                                                                        closed=True)),
                    ("lib_BrushTextures.png", g_sculpt), ("lib_Shaders.png", g_shader)):
    IMAGES[name] = (17, 17, lambda c, glyph=glyph: glyph(c, 0.5, 0.5, 16 / 32.0, INK))


# The message boxes' and the about box's picture (44 x 44).
@image("face.png", 44, 44)
def _(c):
    c.rounded(2, 2, 42, 42, 7, INK)
    g_fennic(c, 6, 6, 1.0, WHITE)


# ---- print preparation ---------------------------------------------------------------
# The side panel over the view, its flyouts and the print dialogs.

# Close (the view's top right, 40 x 40; the help flyouts, 20 x 20 at 2x).
def close_button(c, ring_colour, fill, size):
    k = size / 40.0
    c.circle(20 * k, 20 * k, 18 * k, ring_colour)
    c.circle(20 * k, 20 * k, 15 * k, fill)
    for a, b in (((13, 13), (27, 27)), ((27, 13), (13, 27))):
        c.line([(a[0] * k, a[1] * k), (b[0] * k, b[1] * k)], 3.6 * k, ring_colour)


for stem in ("prx_cancel", "prx_close"):
    variants([(stem + "_normal_2x.png", (INK, WHITE, 40)), (stem + "_active_2x.png", (DARK, PANEL, 40))], 40, 40,
             close_button)
variants([("prx_help_normal_2x.png", (INK, WHITE)), ("prx_help_active_2x.png", (DARK, PANEL))], 40, 40, help_button)


def g_repair(c, ox, oy, s, colour):
    # A spanner: a ring with a gap at its head and a handle.
    c.line([(ox + 9 * s, oy + 23 * s), (ox + 17 * s, oy + 15 * s)], 5 * s, colour)
    c.ring(ox + 21 * s, oy + 11 * s, 6 * s, 4 * s, colour, start=90, end=360)
    c.circle(ox + 7 * s, oy + 25 * s, 3.5 * s, colour)


def g_supports(c, ox, oy, s, colour):
    c.rounded(ox + 6 * s, oy + 3 * s, ox + 26 * s, oy + 13 * s, 3 * s, colour)
    for x in (9, 16, 23):
        c.line([(ox + x * s, oy + 13 * s), (ox + x * s, oy + 26 * s)], 1.8 * s, colour)
    c.rect(ox + 3 * s, oy + 26 * s, ox + 29 * s, oy + 29 * s, colour)


def g_scale(c, ox, oy, s, colour):
    c.line([(ox + 4 * s, oy + 12 * s), (ox + 4 * s, oy + 28 * s), (ox + 20 * s, oy + 28 * s),
            (ox + 20 * s, oy + 12 * s)], 2.4 * s, colour, closed=True)
    c.arrow(ox + 14 * s, oy + 18 * s, ox + 28 * s, oy + 4 * s, 2.6 * s, 7 * s, colour)


def g_rotate(c, ox, oy, s, colour):
    c.ring(ox + 16 * s, oy + 16 * s, 10 * s, 2.8 * s, colour, start=120, end=60)
    c.polygon([(ox + 26 * s, oy + 2 * s), (ox + 27 * s, oy + 13 * s), (ox + 16.5 * s, oy + 9 * s)], colour)


def g_strength(c, ox, oy, s, colour):
    # A beam bent under a weight.
    c.line([(ox + 3 * s, oy + 20 * s), (ox + 16 * s, oy + 25 * s), (ox + 29 * s, oy + 20 * s)], 3.4 * s, colour)
    c.arrow(ox + 16 * s, oy + 3 * s, ox + 16 * s, oy + 19 * s, 3 * s, 7 * s, colour)


def g_stability(c, ox, oy, s, colour):
    c.polygon([(ox + 16 * s, oy + 4 * s), (ox + 26 * s, oy + 24 * s), (ox + 6 * s, oy + 24 * s)], colour)
    c.rect(ox + 3 * s, oy + 26 * s, ox + 29 * s, oy + 29 * s, colour)


def g_platform(c, ox, oy, s, colour):
    c.arrow(ox + 16 * s, oy + 3 * s, ox + 16 * s, oy + 22 * s, 3 * s, 7 * s, colour)
    c.rect(ox + 3 * s, oy + 25 * s, ox + 29 * s, oy + 29 * s, colour)


def g_check(c, ox, oy, s, colour):
    c.line([(ox + 5 * s, oy + 17 * s), (ox + 13 * s, oy + 25 * s), (ox + 27 * s, oy + 7 * s)], 4 * s, colour)


def g_exit(c, ox, oy, s, colour):
    c.line([(ox + 18 * s, oy + 6 * s), (ox + 5 * s, oy + 6 * s), (ox + 5 * s, oy + 26 * s), (ox + 18 * s, oy + 26 * s)],
           3 * s, colour)
    c.arrow(ox + 12 * s, oy + 16 * s, ox + 29 * s, oy + 16 * s, 3 * s, 7 * s, colour)


def g_user_printer(c, ox, oy, s, colour):
    c.line([(ox + 4 * s, oy + 6 * s), (ox + 28 * s, oy + 6 * s), (ox + 28 * s, oy + 28 * s), (ox + 4 * s, oy + 28 * s)],
           2.6 * s, colour, closed=True)
    c.circle(ox + 16 * s, oy + 14 * s, 4 * s, colour)
    c.paint(lambda x, y: ((x - ox - 16 * s) / (8 * s)) ** 2 + ((y - oy - 26 * s) / (7 * s)) ** 2 <= 1.0 and
            y <= oy + 26 * s, colour)


def glyph_image(name, size, glyph, colour=INK):
    IMAGES[name] = (size, size, lambda c: glyph(c, 0, 0, size / 32.0, colour))


for name, glyph in (("prx_transform.png", g_transform), ("prx_repair2x.png", g_repair),
                    ("prx_support_structure2x.png", g_supports), ("prx_analysis2x.png", g_analysis),
                    ("prx_import.png", g_import), ("prx_open.png", g_open), ("prx_exit_prx2x_new.png", g_exit),
                    ("prx_print2x.png", g_print), ("prx_edit.png", g_edit), ("prx_default_print.png", g_print),
                    ("prx_user_printer.png", g_user_printer), ("prx_repaired_all_checkmark_2x.png", g_check)):
    glyph_image(name, 40, glyph)


# The transform page's mode buttons (68 x 42: the picture above the caption)
# and the page behind them, its tab for the chosen mode lit.
def mode_picture(c, glyph):
    glyph(c, 22, 2, 24 / 32.0, INK)


for mode, glyph in (("scale", g_scale), ("move", g_transform), ("rotate", g_rotate)):
    IMAGES["prx_%s.png" % mode] = (68, 42, lambda c, glyph=glyph: mode_picture(c, glyph))


def mode_page(c, lit):
    c.frame(0.5, 0.5, 239.5, 129.5, 4, 1, FIELD, PANEL)
    c.rounded(4 + 76 * lit, 3, 4 + 76 * lit + 72, 47, 4, PALE)


for k, mode in enumerate(("scale", "move", "rotate")):
    IMAGES["prx_%s_bg.png" % mode] = (240, 130, lambda c, k=k: mode_page(c, k))


# The uniform-scale lock (17 x 17) and the rotate-by-step arrows (20 x 12).
def chain(c, colour, closed):
    c.frame(2, 1.5, 11, 10, 4, 2, colour)
    if closed:
        c.rect(2, 7, 15, 16, colour)
    else:
        c.rect(5, 9, 15, 16, colour)


variants([("prx_Unifrom_scale_1x.png", (MID, False)), ("prx_Uniform_scale_hover_1x.png", (DARK, True))], 17, 17,
         chain)


def step_arrow(c, colour, clockwise):
    c.ring(10, 12, 8, 2, colour, start=20, end=160)
    tip = (18.5, 10.5) if clockwise else (1.5, 10.5)
    c.polygon([tip, (tip[0] + (-4.5 if clockwise else 4.5), 3.5), (tip[0] + (-7.5 if clockwise else 7.5), 9.5)],
              colour)


for name, clockwise in (("prx_Rotate_ClockWise", True), ("prx_Rotate_CounterClockWise", False)):
    variants([(name + "_1x.png", (INK, clockwise)), (name + "_Hover_1x.png", (DARK, clockwise))], 20, 12, step_arrow)


# The analysis page's buttons: their background (69 x 43) and pictures.
variants([("prx_analysis_tools_button_normal_1x.png", (PANEL, FIELD)),
          ("prx_analysis_tools_button_hover_1x.png", (WHITE, SOFT)),
          ("prx_analysis_tools_button_active_1x.png", (PALE, INK))], 69, 43,
         lambda c, fill, line: c.frame(0.5, 0.5, 68.5, 42.5, 4, 1.2, line, fill))
for name, glyph in (("prx_strength.png", g_strength), ("prx_stability.png", g_stability),
                    ("prx_slicing.png", g_make_slices)):
    IMAGES[name] = (69, 43, lambda c, glyph=glyph: glyph(c, 24.5, 4, 20 / 32.0, INK))


# The action buttons' background (Move to Platform, Separate Shells, the
# repairs): a plain rounded button under their caption, stretched to the button.
for stem in ("prx_optimizeposition", "prx_movetoplatform"):
    variants([(stem + "_normal_2x.png", (WHITE, FIELD)), (stem + "_hover_2x.png", (PALE, MID))], 230, 40,
             lambda c, fill, line: c.frame(0.5, 0.5, 229.5, 39.5, 4, 2, line, fill))


# The warning mark (a price or a setting that needs a look).
@image("warning2x.png", 40, 40)
def _(c):
    c.polygon([(20, 3), (38, 36), (2, 36)], "#e0a030")
    c.line([(20, 14), (20, 25)], 4, WHITE)
    c.circle(20, 30.5, 2.2, WHITE)


# The print services' and printer makers' marks: a plain rounded tile with
# initials drawn in a small block font (no maker's artwork).
LETTERS = {
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
}


def initials_tile(c, text, fill=INK, ink=WHITE):
    c.rounded(0, 0, c.width, c.height, min(c.width, c.height) * 0.2, fill)
    cell = min((c.height * 0.6) / 7.0, (c.width * 0.8) / (6 * len(text) - 1))
    x = (c.width - cell * (6 * len(text) - 1)) / 2.0
    y = (c.height - cell * 7) / 2.0
    def inside(px, py):
        col = int(math.floor((px - x) / cell))
        row = int(math.floor((py - y) / cell))
        if px < x or py < y or row >= 7 or col % 6 == 5 or col // 6 >= len(text):
            return False
        return LETTERS[text[col // 6]][row][col % 6] == "1"
    c.paint(inside, ink)


for stem, text in (("prx_i.materialise", "IM"), ("prx_Sculpteo", "SC"), ("prx_Shapeways", "SW"),
                   ("prx_3dHubs", "3DH")):
    IMAGES[stem + ".png"] = (40, 40, lambda c, text=text: initials_tile(c, text))
    IMAGES[stem + "_logo.png"] = (60, 30, lambda c, text=text: initials_tile(c, text))
for name, text, width in (("prx_makerbotlogo.png", "MB", 40), ("prx_stratasyslogo.png", "SYS", 160),
                          ("prx_typelogo.png", "TA", 40), ("prx_printrbotlogo.png", "PB", 40),
                          ("prx_dremellogo.png", "DR", 40)):
    IMAGES[name] = (width, 40, lambda c, text=text: initials_tile(c, text))


# The window icon: the faceted mark on the panel colour.
def window_icon(size):
    c = Canvas(size, size)
    c.rounded(0, 0, size, size, size * 0.18, INK)
    g_fennic(c, size * 0.1, size * 0.1, size * 0.8 / 32.0, WHITE)
    return c


def main(argv):
    if "--list" in argv:
        for name in sorted(IMAGES):
            print(name)
        print("face.ico")
        return 0
    for name, (width, height, draw) in sorted(IMAGES.items()):
        canvas = Canvas(width, height)
        draw(canvas)
        write_file(os.path.join(RESOURCES, name), canvas.png())
    write_ico(os.path.join(RESOURCES, "face.ico"), [window_icon(16), window_icon(32), window_icon(48)])
    print("make_ui_images: wrote %d images to %s" % (len(IMAGES) + 1, os.path.normpath(RESOURCES)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
