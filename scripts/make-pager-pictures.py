#!/usr/bin/env python3
"""Writes the pictures of the new-feature pager into resources/images/: the five pages for each
screen size ("1-2.png" ... "5-6.png": page, then screen class) and the start button
("6-2.png" ... "6-5.png"). Each page is a gradient of its own colours with a white sign of
what it introduces: notices, chat, contacts, the circle and the apps.

Run from anywhere: python3 scripts/make-pager-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pics = sibling_script.load("login_pictures", "make-login-pictures.py")

WHITE = (255, 255, 255)
SCREENS = {2: (320, 480), 3: (320, 568), 4: (375, 667), 5: (414, 736), 6: (768, 1024)}
PAGES = [  # top and bottom colour of each page
    ((24, 118, 210), (3, 169, 244)),
    ((0, 137, 123), (38, 198, 160)),
    ((94, 53, 177), (149, 117, 205)),
    ((230, 81, 0), (255, 167, 38)),
    ((21, 101, 192), (0, 188, 212)),
]


def apps_grid():
    cells = [pics.box(0.1 + 0.3 * i, 0.1 + 0.3 * j, 0.3 + 0.3 * i, 0.3 + 0.3 * j, 0.04)
             for i in range(3) for j in range(3)]
    return pics.union(*cells)


def contacts():
    one = pics.person()
    # Two people, the second a little behind and smaller.
    behind = lambda u, v: one((u - 0.3) / 0.7, (v - 0.05) / 0.7)
    front = lambda u, v: one((u + 0.05) / 0.8, (v - 0.2) / 0.8)
    return pics.union(front, behind)


SIGNS = [pics.notice(), pics.chat(), contacts(), pics.circle_feed(), apps_grid()]


def gradient(width, height, top, bottom):
    rows = []
    for y in range(height):
        t = y / float(max(1, height - 1))
        c = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
        rows.append(bytearray(bytes(c + (255,)) * width))
    return rows


def paint(rows, left, top, layer):
    """Lays the RGBA rows of layer over rows at (left, top)."""
    for dy, src in enumerate(layer):
        row = rows[top + dy]
        for dx in range(0, len(src), 4):
            a = src[dx + 3]
            if not a:
                continue
            i = (left + dx // 4) * 4
            for k in range(3):
                row[i + k] = (row[i + k] * (255 - a) + src[dx + k] * a) // 255


def page(width, height, colours, sign):
    rows = gradient(width, height, *colours)
    size = int(width * 0.45)
    paint(rows, (width - size) // 2, int(height * 0.38) - size // 2, pics.shape_rows(size, WHITE, sign))
    return pics.png(width, height, [bytes(r) for r in rows])


def start_button():
    """200 by 44: a white outlined pill with an arrow pointing on."""
    w, h = 200, 44
    # The arrow on a unit square centred on the button.
    arrow = lambda u, v: 0.3 <= u <= 0.7 and abs(v - 0.5) <= 0.32 * (0.7 - u) / 0.4
    rows = []
    samples = pics.SAMPLES
    for y in range(h):
        row = bytearray()
        for x in range(w):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    # Round ends: distance to the centre line, in pixels.
                    cx = min(max(px, h / 2.0), w - h / 2.0)
                    d = ((px - cx) ** 2 + (py - h / 2.0) ** 2) ** 0.5
                    ring_hit = h / 2.0 - 2.5 <= d <= h / 2.0 - 0.5
                    ax = (px - (w / 2.0 - h / 2.0)) / h
                    ay = py / h
                    hits += ring_hit or arrow(ax, ay)
            row.extend(WHITE + (int(round(255 * hits / float(samples * samples))),))
        rows.append(bytes(row))
    return pics.png(w, h, rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for screen, (w, h) in SCREENS.items():
        for number, (colours, sign) in enumerate(zip(PAGES, SIGNS), start=1):
            pics.write(folder, "%d-%d.png" % (number, screen), page(w, h, colours, sign))
    button = start_button()
    for screen in (2, 3, 4, 5):
        pics.write(folder, "6-%d.png" % screen, button)


if __name__ == "__main__":
    main()
