#!/usr/bin/env python3
"""Builds the Help menu's PDF documents from their text sources.

Each source "NAME.txt" becomes "NAME.pdf": a line starting with "# " is the
title, "## " a heading, other lines are body text (Courier, so that the key
tables stay aligned), pages of A4. Only ASCII text is set; other characters
are written as "?".

usage: make_help_docs.py SOURCE_FOLDER OUTPUT_FOLDER
"""
import os
import sys

PAGE_W, PAGE_H = 595, 842
MARGIN = 56


def escape(text):
    text = "".join(c if 32 <= ord(c) < 127 else "?" for c in text)
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


# Courier's glyphs are 0.6 em wide: the characters of a body line that fit.
BODY_SIZE = 9.5
BODY_CHARS = int((PAGE_W - 2 * MARGIN) / (0.6 * BODY_SIZE))


def wrapped(lines):
    """Body lines longer than a line of the page, broken at spaces."""
    for raw in lines:
        line = raw.rstrip("\n")
        while not line.startswith("#") and len(line) > BODY_CHARS:
            cut = line.rfind(" ", 0, BODY_CHARS)
            cut = cut if cut > 0 else BODY_CHARS
            yield line[:cut]
            line = line[cut:].lstrip(" ")
        yield line


def layout(lines):
    """Pages of (font, size, y, text)."""
    pages, page, y = [], [], PAGE_H - MARGIN
    for line in wrapped(lines):
        if line.startswith("# "):
            font, size, text, before = "F2", 20, line[2:], 10
        elif line.startswith("## "):
            font, size, text, before = "F2", 13, line[3:], 10
        else:
            font, size, text, before = "F1", BODY_SIZE, line, 0
        height = size * 1.35 + before
        if y - height < MARGIN:
            pages.append(page)
            page, y = [], PAGE_H - MARGIN
        y -= height
        page.append((font, size, y, text))
    pages.append(page)
    return pages


def build_pdf(pages):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    tree = add(None)
    courier = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
    kids = []
    for page in pages:
        content = "".join("BT /%s %.1f Tf %d %.1f Td (%s) Tj ET\n" % (f, s, MARGIN, y, escape(t))
                          for f, s, y, t in page).encode("latin-1")
        stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 %d 0 R "
                         "/F2 %d 0 R >> >> /Contents %d 0 R >>" % (tree, PAGE_W, PAGE_H, courier, bold,
                                                                   stream)).encode()))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
    objects[tree - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % k for k in kids),
                                                                      len(kids))).encode()
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)
    for name in sorted(os.listdir(source)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(source, name), encoding="utf-8") as f:
            pdf = build_pdf(layout(f.readlines()))
        target = os.path.join(output, name[:-4] + ".pdf")
        with open(target + ".tmp", "wb") as f:
            f.write(pdf)
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()
