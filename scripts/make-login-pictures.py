#!/usr/bin/env python3
"""Writes the plain pictures of the log-in screen and of the five tabs into resources/images/:
the log-in backgrounds by screen size ("7-2.png" ... "7-6.png", "7-0.png"), the white icons
beside the fields and over the scan button, and each tab's picture in grey (not selected)
and blue (selected), the centre tab's taller than the bar so that it stands out.

Run from anywhere: python3 scripts/make-login-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per pixel side, for smooth edges

WHITE = (255, 255, 255)
GREY = (146, 146, 146)
BLUE = (3, 160, 255)
TOP = (24, 118, 210)     # background, top
BOTTOM = (3, 169, 244)   # background, bottom


def png(width, height, rows):
    """rows: a list of height byte strings, each width RGBA pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def shape_rows(size_px, colour, inside):
    """A square picture: colour where inside(u, v) holds, u and v from 0 to 1, smooth edges."""
    rows = []
    for y in range(size_px):
        row = bytearray()
        for x in range(size_px):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) / size_px
                    v = (y + (sy + 0.5) / SAMPLES) / size_px
                    hits += inside(u, v)
            row.extend(colour + (int(round(255 * hits / float(SAMPLES * SAMPLES))),))
        rows.append(bytes(row))
    return rows


def gradient_rows(width, height):
    rows = []
    for y in range(height):
        t = y / float(max(1, height - 1))
        c = tuple(int(round(a + (b - a) * t)) for a, b in zip(TOP, BOTTOM))
        rows.append(bytes(c + (255,)) * width)
    return rows


# --- Shapes on the unit square.

def disc(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda u, v: r_in * r_in <= (u - cx) ** 2 + (v - cy) ** 2 <= r_out * r_out


def box(x0, y0, x1, y1, radius=0.0):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + radius), x1 - radius)
        cy = min(max(v, y0 + radius), y1 - radius)
        return (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius
    return inside


def union(*parts):
    return lambda u, v: any(p(u, v) for p in parts)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


def person():
    head = disc(0.5, 0.32, 0.19)
    shoulders = lambda u, v: v >= 0.58 and ((u - 0.5) / 0.4) ** 2 + ((v - 0.95) / 0.4) ** 2 <= 1 and v <= 0.92
    return union(head, shoulders)


def lock():
    body = box(0.18, 0.45, 0.82, 0.92, 0.06)
    shackle = lambda u, v: v <= 0.47 and ring(0.5, 0.45, 0.26, 0.16)(u, v)
    keyhole = union(disc(0.5, 0.64, 0.07), box(0.47, 0.64, 0.53, 0.8))
    return minus(union(body, shackle), keyhole)


def qr_code():
    def finder(x, y):
        return union(minus(box(x, y, x + 0.34, y + 0.34), box(x + 0.07, y + 0.07, x + 0.27, y + 0.27)),
                     box(x + 0.12, y + 0.12, x + 0.22, y + 0.22))
    dots = union(box(0.62, 0.62, 0.72, 0.72), box(0.86, 0.62, 0.96, 0.72), box(0.74, 0.74, 0.84, 0.84),
                 box(0.62, 0.86, 0.72, 0.96), box(0.86, 0.86, 0.96, 0.96))
    return union(finder(0.04, 0.04), finder(0.62, 0.04), finder(0.04, 0.62), dots)


def notice():
    sheet = minus(box(0.18, 0.1, 0.82, 0.9, 0.08), box(0.26, 0.18, 0.74, 0.82, 0.03))
    lines = union(box(0.34, 0.32, 0.66, 0.38), box(0.34, 0.47, 0.66, 0.53), box(0.34, 0.62, 0.56, 0.68))
    return union(sheet, lines)


def chat():
    bubble = lambda u, v: ((u - 0.5) / 0.42) ** 2 + ((v - 0.45) / 0.33) ** 2 <= 1
    tail = lambda u, v: 0.6 <= v <= 0.9 and 0.22 <= u <= 0.42 and (u - 0.22) >= (v - 0.6) * 0.1 and \
        v - 0.6 <= (0.42 - u) * 1.5
    hollow = lambda u, v: ((u - 0.5) / 0.32) ** 2 + ((v - 0.45) / 0.23) ** 2 <= 1
    return minus(union(bubble, tail), hollow)


def circle_feed():
    return union(ring(0.5, 0.5, 0.42, 0.32), disc(0.5, 0.5, 0.14))


def centre(selected):
    plus = union(box(0.46, 0.3, 0.54, 0.7), box(0.3, 0.46, 0.7, 0.54))
    # Drawn as two layers: the disc in blue, the plus in white.
    return disc(0.5, 0.5, 0.46), plus


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)

    # Backgrounds, one point per pixel, by screen size.
    for number, (w, h) in {2: (320, 480), 3: (320, 568), 4: (375, 667), 5: (414, 736), 6: (768, 1024),
                           0: (320, 568)}.items():
        write(folder, "7-%d.png" % number, png(w, h, gradient_rows(w, h)))

    # The field icons and the QR mark (named with their ending, so drawn at two pixels a point).
    for name, inside, points in (("log_head.png", person(), 23), ("log_lock.png", lock(), 23),
                                 ("log_dimensional.png", qr_code(), 21)):
        size = points * 2
        write(folder, name, png(size, size, shape_rows(size, WHITE, inside)))

    # The tabs: 25 by 25 points; the centre tab 60 by 60, taller than the 49-point bar.
    for base, inside in (("inform", notice()), ("chat", chat()), ("circle", circle_feed()), ("user", person())):
        for suffix, colour in (("unselect", GREY), ("select", BLUE)):
            write(folder, "%s_%s@2x.png" % (base, suffix), png(50, 50, shape_rows(50, colour, inside)))
    for suffix, colour in (("unselect", (90, 190, 255)), ("select", BLUE)):
        size = 120
        back, plus = centre(suffix == "select")
        disc_rows = shape_rows(size, colour, back)
        plus_rows = shape_rows(size, WHITE, plus)
        rows = []
        for d, p in zip(disc_rows, plus_rows):
            row = bytearray(d)
            for i in range(0, len(row), 4):
                a = p[i + 3]
                if a:
                    for k in range(3):
                        row[i + k] = (row[i + k] * (255 - a) + p[i + k] * a) // 255
            rows.append(bytes(row))
        write(folder, "center_%s@2x.png" % suffix, png(size, size, rows))


if __name__ == "__main__":
    main()
