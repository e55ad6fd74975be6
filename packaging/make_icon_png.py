#!/usr/bin/env python3
# Draws brisklane.png from the shapes of brisklane.svg (no SVG renderer needed):
#   python3 make_icon_png.py brisklane.png
import struct, sys, zlib

SIZE, SAMPLES = 128, 4
BLUE, WHITE = (0x1e, 0x6f, 0xd9), (0xff, 0xff, 0xff)

def in_round_rect(x, y, left, top, width, height, r):
    if not (left <= x <= left + width and top <= y <= top + height):
        return False
    cx = min(max(x, left + r), left + width - r)
    cy = min(max(y, top + r), top + height - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))

def colour(x, y):
    """The colour at a point, None outside the icon: later shapes paint over earlier ones."""
    c = None
    if in_round_rect(x, y, 4, 4, 120, 120, 24):
        c = BLUE
    if in_round_rect(x, y, 22, 28, 84, 56, 14) or in_triangle(x, y, (38, 80), (58, 80), (34, 102)):
        c = WHITE
    for cx in (44, 64, 84):
        if (x - cx) ** 2 + (y - 56) ** 2 <= 49:
            c = BLUE
    return c

rows = bytearray()
for py in range(SIZE):
    rows.append(0)
    for px in range(SIZE):
        r = g = b = a = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                if c:
                    r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
        rows += bytes((r // a, g // a, b // a, 255 * a // SAMPLES ** 2) if a else (0, 0, 0, 0))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
