#!/usr/bin/env python3
"""Writes the plain pictures of the tab bar and the navigation bar into resources/images/:
the red round badge behind a tab's number, the tab bar's background and its top line (one
per screen width), the navigation bar's background and its small back arrow.

Run from anywhere: python3 scripts/make-bar-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import struct
import sys
import zlib

SAMPLES = 4  # per pixel side, for smooth edges

BADGE_RED = (255, 59, 48)
TAB_BAR_WHITE = (250, 250, 250)
LINE_GREY = (200, 200, 200)
NAV_BLUE = (3, 160, 255)
WHITE = (255, 255, 255)


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) for every pixel, rows from the top."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def covered(inside):
    """A pixel function for a shape given by inside(px, py) on continuous coordinates."""
    def coverage(x, y):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                    hits += 1
        return hits / float(SAMPLES * SAMPLES)
    return coverage


def solid(colour):
    return lambda x, y: colour + (255,)


def shape(colour, inside):
    coverage = covered(inside)
    return lambda x, y: colour + (int(round(255 * coverage(x, y))),)


def near_segment(px, py, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= half_width ** 2


def pictures():
    badge = 36  # pixels: 18 points at scale 2
    r = badge / 2.0
    yield "tabbar_badge@2x.png", badge, badge, shape(BADGE_RED, lambda x, y: (x - r) ** 2 + (y - r) ** 2 <= r * r)
    yield "tabBarbg_4@2x.png", 2, 98, solid(TAB_BAR_WHITE)
    for name in ("375-1", "414-2", "tabBar_line_ipad", "tabBar_line5"):
        yield name + "@2x.png", 2, 1, solid(LINE_GREY)
    yield "navBarBack.png", 2, 64, solid(NAV_BLUE)
    # A left-pointing chevron in the middle of 20 by 20 points.
    arrow = lambda x, y: (near_segment(x, y, 13, 3, 6, 10, 1.2) or near_segment(x, y, 6, 10, 13, 17, 1.2))
    yield "actionbar_back_ico.png", 20, 20, shape(WHITE, arrow)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, width, height, pixel in pictures():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(png(width, height, pixel))
        print(path)


if __name__ == "__main__":
    main()
