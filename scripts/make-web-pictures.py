#!/usr/bin/env python3
"""Writes the in-app web page's pictures into resources/images/: the back sign of its navigation
bar ("Web_back7.png", a white chevron) and the failure pictures shown when a page cannot be
loaded, one per screen size ("web_notreach_4.png", "_5", "_6", "_6+", "_pad": a grey cloud
crossed out, with a circular arrow that says a tap tries again, on white, as large as the page
below the navigation bar).

Run from anywhere: python3 scripts/make-web-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The PNG writer
and the shapes are those of make-contacts-pictures.py.
"""
import math
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pic = sibling_script.load("contacts_pictures", "make-contacts-pictures.py")

box, disc, union, minus = pic.box, pic.disc, pic.union, pic.minus
GREY = (180, 186, 194)
BLUE = (0, 160, 233)


def cloud():
    return union(disc(0.34, 0.55, 0.16), disc(0.52, 0.42, 0.2), disc(0.7, 0.56, 0.14), box(0.2, 0.55, 0.82, 0.7, 0.08))


def slash(u, v):
    return abs((v - 0.5) - (u - 0.5)) <= 0.04 and 0.18 <= u <= 0.82


def arrow():
    def ring(u, v):
        r = math.hypot(u - 0.5, v - 0.5)
        a = math.atan2(v - 0.5, u - 0.5)
        return 0.3 <= r <= 0.38 and not (-0.9 < a < -0.1)
    head = lambda u, v: 0.7 <= u <= 0.95 and 0.26 <= v <= 0.48 and v - 0.26 >= abs(u - 0.825) * 0.9
    return union(ring, head)


def canvas(width, height, placements):
    """White rows of width x height with square pictures (size, layers) placed at (x, y)."""
    rows = [bytearray(b"\xff\xff\xff\xff" * width) for _ in range(height)]
    for x0, y0, size, layers in placements:
        icon = pic.layered(size, layers)
        for y, row in enumerate(icon):
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                if not a:
                    continue
                t = a / 255.0
                at = 4 * (x0 + x)
                target = rows[y0 + y]
                for i, c in enumerate((r, g, b)):
                    target[at + i] = int(round(c * t + target[at + i] * (1 - t)))
    return [bytes(r) for r in rows]


def failure(width, height):
    icon = min(width, height) // 3
    x = (width - icon) // 2
    y = height // 4
    small = icon // 3
    return pic.png(width, height, canvas(width, height, [
        (x, y, icon, [(GREY, minus(cloud(), slash)), (GREY, slash)]),
        ((width - small) // 2, y + icon + small // 2, small, [(BLUE, arrow())]),
    ]))


def chevron(width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    u = (x + (sx + 0.5) / 4) / height  # in heights, from the left
                    v = (y + (sy + 0.5) / 4) / height
                    hits += abs(u - 0.25 - abs(v - 0.5) * 0.8) <= 0.08 and 0.12 <= v <= 0.88
            row.extend((255, 255, 255, int(round(255 * hits / 16))))
        rows.append(bytes(row))
    return pic.png(width, height, rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    pic.write(folder, "Web_back7.png", chevron(52, 22))
    # The page under the navigation bar: the screen's height less 64 points.
    for part, (width, height) in {"4": (320, 480), "5": (320, 568), "6": (375, 667), "6+": (414, 736),
                                  "pad": (768, 1024)}.items():
        pic.write(folder, "web_notreach_%s.png" % part, failure(width, height - 64))


if __name__ == "__main__":
    main()
