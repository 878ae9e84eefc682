#!/usr/bin/env python3
"""Writes the two sample pictures that a first start puts in the client's photo album and in
front of its camera (resources/samples/): a school building under a sky, and a blackboard
with a sum on it. They let a newcomer send a picture or take a photo before adding their own.

Run from anywhere: python3 scripts/make-sample-photos.py [samples folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import struct
import sys
import zlib

W, H = 480, 360


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b); an opaque RGB picture."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def school(x, y):
    sky = mix((120, 180, 235), (200, 225, 245), y / 220.0)
    if (x - 400) ** 2 + (y - 60) ** 2 <= 28 ** 2:
        return (255, 214, 90)  # the sun
    if y >= 280:
        return mix((110, 170, 90), (80, 140, 70), (y - 280) / 80.0)  # the lawn
    if 90 <= x <= 390 and 140 <= y < 280:
        if 220 <= x <= 260 and y >= 220:
            return (120, 80, 50)  # the door
        if y >= 160 and (x - 110) % 50 < 26 and (y - 160) % 50 < 30 and not 200 <= x <= 290:
            return (170, 210, 240)  # windows
        return (225, 200, 170)  # the walls
    if 80 <= x <= 400 and 110 <= y < 140 and abs(x - 240) <= (y - 110) * 160 / 30.0 + 0:
        return (180, 70, 60)  # the roof
    return sky


def blackboard(x, y):
    if x < 30 or x >= W - 30 or y < 30 or y >= H - 60:
        return (150, 110, 70) if y < H - 60 or y < H - 40 else (200, 200, 195)  # frame, wall
    # "1+1=2" drawn with chalk strokes on a 7 by 9 grid per character
    glyphs = {
        "1": ["...#...", "..##...", "...#...", "...#...", "...#...", "...#...", "..###.."],
        "+": [".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."],
        "=": [".......", ".......", ".#####.", ".......", ".#####.", ".......", "......."],
        "2": ["..###..", ".#...#.", ".....#.", "....#..", "...#...", "..#....", ".#####."],
    }
    text, cell, left, top = "1+1=2", 9, 62, 120
    gx, gy = (x - left) // cell, (y - top) // cell
    if 0 <= gy < 7 and 0 <= gx < 8 * len(text):
        ch, col = text[gx // 8], gx % 8
        if col < 7 and glyphs[ch][gy][col] == "#":
            return (235, 235, 225)
    return (40, 80, 60)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "samples")
    os.makedirs(folder, exist_ok=True)
    for name, pixel in (("sample-school.png", school), ("sample-blackboard.png", blackboard)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(W, H, pixel))


if __name__ == "__main__":
    main()
