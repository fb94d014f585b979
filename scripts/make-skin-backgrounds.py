#!/usr/bin/env python3
"""Writes the main window's background pictures into skin/common/.

Each background is a dark vertical gradient with a soft elliptical glow in
its accent colour, a darker rim and a faint hexagon mesh that fades out
towards the edges; the colours stay low so white text on top stays easy to
read. The picker shows a small thumbnail of each picture, rendered from the
same picture with several samples per pixel; the mesh is too fine to show
there and only lightens it by the share of the picture it covers.

The build does not run this script; the pictures it writes are kept in the
repository. Run it again after changing a colour:

    python3 scripts/make-skin-backgrounds.py [skin folder]

Only the standard library is used (zlib and struct write the PNG files).
"""

import math
import os
import struct
import sys
import zlib

# The main window's layout size; the background is stretched over it.
WIDTH, HEIGHT = 1350, 810
# Twice the picker's 60x40 swatch, for sharp thumbnails on scaled screens.
THUMB_WIDTH, THUMB_HEIGHT = 120, 80
THUMB_SAMPLES = 3  # per axis

# File stem -> (top colour, bottom colour, glow colour, mesh colour).
# The first one is the default picture the reset button restores.
MOODS = [
    ("background", (0x20, 0x24, 0x2B), (0x0F, 0x11, 0x14), (0x3A, 0x44, 0x52), (0x7C, 0x8C, 0xA0)),
    ("background_1", (0x10, 0x1C, 0x33), (0x06, 0x0A, 0x14), (0x1E, 0x3F, 0x73), (0x4C, 0x86, 0xD8)),
    ("background_2", (0x26, 0x12, 0x10), (0x0D, 0x07, 0x06), (0x63, 0x22, 0x12), (0xD8, 0x62, 0x36)),
    ("background_3", (0x0C, 0x22, 0x22), (0x05, 0x0F, 0x10), (0x12, 0x52, 0x4A), (0x3C, 0xC0, 0xA8)),
    ("background_4", (0x1C, 0x13, 0x2C), (0x0A, 0x07, 0x12), (0x43, 0x26, 0x6E), (0x9C, 0x6C, 0xE0)),
    ("background_5", (0x24, 0x1C, 0x0E), (0x0E, 0x0B, 0x06), (0x5A, 0x42, 0x14), (0xD0, 0xA0, 0x48)),
    ("background_6", (0x26, 0x26, 0x28), (0x10, 0x10, 0x11), (0x44, 0x45, 0x48), (0x9A, 0x9C, 0xA0)),
    ("background_7", (0x0A, 0x10, 0x16), (0x03, 0x05, 0x08), (0x0E, 0x34, 0x44), (0x30, 0xB8, 0xD8)),
]

SQRT3 = math.sqrt(3.0)
# The hexagon mesh repeats every 34 pixels across and 59 down (34 * sqrt 3,
# rounded): a mesh that repeats on whole pixels costs deflate much less.
HEX_CELL = 34.0
HEX_ROW = 59.0


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def on_mesh(x, y):
    """True when picture point (x, y) lies on a line of the hexagon mesh.
    The lines are one pixel wide and not antialiased: at this faint contrast
    the steps do not show, and hard lines compress far better."""
    # 0.3 pixel off the pixel grid, so a vertical edge never lies
    # exactly between two pixel centres (where rounding would pick either).
    px, py = (x + 0.3) / HEX_CELL, (y + 0.3) * SQRT3 / HEX_ROW
    # Two offset rectangular lattices hold the hexagon centres; the nearer
    # centre is the one this point belongs to.
    ax = math.fmod(px, 1.0) - 0.5
    ay = math.fmod(py, SQRT3) - SQRT3 / 2
    bx = math.fmod(px + 0.5, 1.0) - 0.5
    by = math.fmod(py + SQRT3 / 2, SQRT3) - SQRT3 / 2
    gx, gy = (ax, ay) if ax * ax + ay * ay < bx * bx + by * by else (bx, by)
    gx, gy = abs(gx), abs(gy)
    dist = max(gx * 0.5 + gy * SQRT3 / 2, gx)  # 0.5 on the hexagon's edge
    return (0.5 - dist) * HEX_CELL < 0.5


# The share of a cell the lines cover (half a pixel along the perimeter of a
# hexagon whose inner radius is half a cell): what a thumbnail shows of it.
MESH_COVERAGE = 2.0 / HEX_CELL


def shade(mood, x, y, thumbnail):
    """The colour (floats 0..255) at picture point (x, y)."""
    _, top, bottom, glow, mesh = mood
    u, v = x / WIDTH, y / HEIGHT
    t = smoothstep(0.0, 1.0, v)
    base = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
    # A wide soft glow above the centre, where the device picture sits.
    gx, gy = (u - 0.5) / 0.55, (v - 0.38) / 0.62
    g = math.exp(-2.2 * (gx * gx + gy * gy))
    # A weaker one low on the right to keep the lower half from going flat.
    hx, hy = (u - 0.86) / 0.35, (v - 0.92) / 0.35
    h = 0.35 * math.exp(-2.5 * (hx * hx + hy * hy))
    rgb = [base[i] + (glow[i] - base[i]) * 0.55 * g + (glow[i] - base[i]) * 0.5 * h for i in range(3)]
    # The mesh shows in the glow and fades towards the rim.
    m = (MESH_COVERAGE if thumbnail else float(on_mesh(x, y))) * 0.13 * g
    rgb = [rgb[i] + (mesh[i] - rgb[i]) * m for i in range(3)]
    # Darker rim.
    ex, ey = (u - 0.5) * 2.0, (v - 0.5) * 2.0
    rim = 1.0 - 0.35 * smoothstep(0.55, 1.45, math.sqrt(ex * ex * 0.8 + ey * ey))
    return [c * rim for c in rgb]


def render(mood, w, h, samples):
    scale_x, scale_y = WIDTH / w, HEIGHT / h
    thumbnail = w < WIDTH
    rows = []
    for j in range(h):
        row = bytearray()
        for i in range(w):
            acc = [0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) * scale_x
                    y = (j + (sj + 0.5) / samples) * scale_y
                    c = shade(mood, x, y, thumbnail)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            n = samples * samples
            for k in range(3):
                row.append(max(0, min(255, int(acc[k] / n + 0.5))))
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp=3):
    """Each row with the PNG filter (None, Sub, Up or Paeth) whose output has
    the smallest sum of magnitudes, the usual choice for deflate."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        candidates = []
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(row)))
        up = bytes((row[i] - prev[i]) & 0xFF for i in range(len(row)))
        pae = bytes(
            (row[i] - paeth(row[i - bpp] if i >= bpp else 0, prev[i], prev[i - bpp] if i >= bpp else 0)) & 0xFF
            for i in range(len(row)))
        for kind, data in ((0, row), (1, sub), (2, up), (4, pae)):
            cost = sum(b if b < 128 else 256 - b for b in data)
            candidates.append((cost, kind, data))
        _, kind, data = min(candidates, key=lambda c: c[0])
        out.append(kind)
        out += data
        prev = row
    return bytes(out)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows, w, h):
    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)  # 8-bit RGB
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + \
        chunk(b"IDAT", zlib.compress(filter_rows(rows), 9)) + chunk(b"IEND", b"")
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)
    return len(data)


def main():
    skin = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "skin"))
    folder = os.path.join(skin, "common")
    os.makedirs(folder, exist_ok=True)
    for mood in MOODS:
        stem = mood[0]
        full = os.path.join(folder, stem + ".png")
        thumb = os.path.join(folder, stem + "_thumb.png")
        size = write_png(full, render(mood, WIDTH, HEIGHT, 1), WIDTH, HEIGHT)
        thumb_size = write_png(thumb, render(mood, THUMB_WIDTH, THUMB_HEIGHT, THUMB_SAMPLES),
                               THUMB_WIDTH, THUMB_HEIGHT)
        print(f"{full}: {size} bytes, thumbnail {thumb_size} bytes")


if __name__ == "__main__":
    main()
