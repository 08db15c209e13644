#!/usr/bin/env python3
"""Draws the program's icon: a banknote over a second one on a dark tile.

One list of shapes gives both host/windows/ledravine.ico (16, 24, 32, 48 and
256 pixels) and host/linux/ledravine.svg, so that both stay the same picture.
Only the standard library: the shapes are drawn from their distance fields,
which also gives smooth edges at every size.

    python3 host/windows/make_icon.py [--png FILE]   # --png: a 256 px preview
"""

import argparse
import math
import pathlib
import struct
import zlib

BLUE = (0x2E, 0x96, 0xC7)
NAVY = (0x16, 0x32, 0x4A)
WHITE = (0xFF, 0xFF, 0xFF)

# On a 256 x 256 canvas, drawn in this order:
# (kind, colour, centre x, centre y, half width, half height, corner radius, turn in degrees)
# a "ring" is a circle outline of the given radius and half thickness.
SHAPES = [
    ("box", NAVY, 128, 128, 120, 120, 44, 0),      # the tile
    ("box", BLUE, 128, 104, 92, 52, 12, -12),      # the note behind
    ("box", WHITE, 128, 150, 96, 56, 12, 0),       # the note in front
    ("box", BLUE, 128, 150, 84, 44, 6, 0),         # its printed field
    ("box", WHITE, 128, 150, 78, 38, 3, 0),
    ("circle", BLUE, 128, 150, 26, 0, 0, 0),       # the value mark
    ("circle", WHITE, 128, 150, 14, 0, 0, 0),
    ("circle", BLUE, 70, 150, 7, 0, 0, 0),         # corner dots
    ("circle", BLUE, 186, 150, 7, 0, 0, 0),
]


def distance(shape, x, y):
    kind, _, cx, cy, hw, hh, radius, turn = shape
    dx, dy = x - cx, y - cy
    if turn:
        a = math.radians(-turn)
        dx, dy = dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a)
    if kind == "circle":
        return math.hypot(dx, dy) - hw
    qx, qy = abs(dx) - hw + radius, abs(dy) - hh + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def render(size):
    """Straight (not premultiplied) RGBA rows, top row first."""
    scale = 256.0 / size
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) * scale, (j + 0.5) * scale
            r = g = b = a = 0.0
            for shape in SHAPES:
                cover = min(max(0.5 - distance(shape, x, y) / scale, 0.0), 1.0)
                if cover <= 0.0:
                    continue
                colour = shape[1]
                out = cover + a * (1.0 - cover)
                r = (colour[0] * cover + r * a * (1.0 - cover)) / out
                g = (colour[1] * cover + g * a * (1.0 - cover)) / out
                b = (colour[2] * cover + b * a * (1.0 - cover)) / out
                a = out
            row.append((round(r), round(g), round(b), round(a * 255)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """The classic icon image: 32-bit BGRA bottom-up, then a 1-bit AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for i, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(bits)
    return header + colour + mask


def ico(sizes):
    images = [(size, png(render(size)) if size >= 256 else dib(render(size))) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def svg():
    def hexa(colour):
        return "#%02X%02X%02X" % colour

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for kind, colour, cx, cy, hw, hh, radius, turn in SHAPES:
        if kind == "circle":
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{hw}" fill="{hexa(colour)}"/>')
            continue
        rotate = f' transform="rotate({turn} {cx} {cy})"' if turn else ""
        parts.append(f'  <rect x="{cx - hw}" y="{cy - hh}" width="{2 * hw}" height="{2 * hh}" rx="{radius}"'
                     f' fill="{hexa(colour)}"{rotate}/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", type=pathlib.Path, help="also write a 256 px preview here")
    args = parser.parse_args()
    host = pathlib.Path(__file__).resolve().parent.parent
    (host / "windows" / "ledravine.ico").write_bytes(ico([16, 24, 32, 48, 256]))
    (host / "linux").mkdir(exist_ok=True)
    (host / "linux" / "ledravine.svg").write_text(svg())
    if args.png:
        args.png.write_bytes(png(render(256)))


if __name__ == "__main__":
    main()
