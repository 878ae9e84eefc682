#!/usr/bin/env python3
"""Writes the scan screen's pictures into resources/images/CodeScan.bundle/: the green line
that moves up and down in the scan frame ("qrcode_scan_light_green") and the torch button,
off ("qrcode_scan_btn_flash_nor": a white outline of a bolt over a white ring) and on
("qrcode_scan_btn_flash_down": the same, filled in green).

Run from anywhere: python3 scripts/make-scan-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The PNG writer
is that of make-contacts-pictures.py.
"""
import math
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pic = sibling_script.load("contacts_pictures", "make-contacts-pictures.py")

SAMPLES = 4
GREEN = (60, 220, 120)


def painted(width, height, layers):
    """layers: (colour, inside(x, y) in pixels) from back to front, over transparency."""
    rows = []
    for y in range(height):
        data = bytearray()
        for x in range(width):
            r = g = b = a = 0.0
            for colour, inside in layers:
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES))
                cover = hits / float(SAMPLES * SAMPLES)
                if not cover:
                    continue
                out = cover + a * (1 - cover)
                r = (colour[0] * cover + r * a * (1 - cover)) / out
                g = (colour[1] * cover + g * a * (1 - cover)) / out
                b = (colour[2] * cover + b * a * (1 - cover)) / out
                a = out
            data.extend((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
        rows.append(bytes(data))
    return rows


def light_line(width, height):
    """A line bright in its middle row, fading to nothing above and below and at its ends."""
    rows = []
    for y in range(height):
        data = bytearray()
        across = 1 - abs((y + 0.5) / height - 0.5) * 2
        for x in range(width):
            along = math.sin(math.pi * (x + 0.5) / width)
            alpha = (across ** 3) * along
            data.extend((GREEN[0], GREEN[1], GREEN[2], int(round(255 * alpha))))
        rows.append(bytes(data))
    return rows


def inside_polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def torch(width, height, on):
    cx, cy, r = width / 2.0, height * 0.42, width * 0.36
    ring = lambda x, y: r - 5 <= math.hypot(x - cx, y - cy) <= r
    s = width / 130.0
    bolt_points = [(cx + px * s, cy + py * s) for px, py in
                   [(6, -34), (-18, 4), (-2, 4), (-8, 34), (18, -6), (2, -6)]]
    bolt = inside_polygon(bolt_points)
    layers = []
    if on:
        layers.append((GREEN, lambda x, y: math.hypot(x - cx, y - cy) <= r))
    layers.append((pic.WHITE, ring))
    layers.append((pic.WHITE, bolt))
    return painted(width, height, layers)


def main():
    images = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    folder = os.path.join(images, "CodeScan.bundle")
    os.makedirs(folder, exist_ok=True)
    pictures = {
        "qrcode_scan_light_green@2x.png": (400, 24, light_line(400, 24)),
        "qrcode_scan_btn_flash_nor@2x.png": (130, 174, torch(130, 174, False)),
        "qrcode_scan_btn_flash_down@2x.png": (130, 174, torch(130, 174, True)),
    }
    for name, (w, h, rows) in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pic.png(w, h, rows))


if __name__ == "__main__":
    main()
