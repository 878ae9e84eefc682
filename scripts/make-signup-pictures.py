#!/usr/bin/env python3
"""Writes the sign-up finish's welcome pictures into resources/images/: "Reg_welcome_2.png" to
"Reg_welcome_6.png", one for each screen class the finish step picks by the screen's size (2
for 320 x 480, 3 for 320 x 568, 4 for a width of 375, 5 for 414, 6 for any other, a tablet
among them). Each is as wide as its screen and 0.6 of its height, at two pixels a point: a
blue gradient with a white person and a check mark that says the account is ready.

Run from anywhere: python3 scripts/make-signup-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The gradient
and the painting are those of make-pager-pictures.py.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pager = sibling_script.load("pager_pictures", "make-pager-pictures.py")
pics = pager.pics

WHITE = (255, 255, 255)
SCREENS = {2: (320, 480), 3: (320, 568), 4: (375, 667), 5: (414, 736), 6: (768, 1024)}
TOP, BOTTOM = (3, 169, 244), (21, 101, 192)
SCALE = 2


def near_segment(u, v, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= width * width


def welcome_sign():
    """A person with a round badge at the lower right that holds a check mark."""
    person = lambda u, v: pics.person()(u / 0.8, v / 0.8)
    badge = pics.disc(0.74, 0.74, 0.2)
    check = lambda u, v: (near_segment(u, v, (0.64, 0.75), (0.71, 0.82), 0.03) or
                          near_segment(u, v, (0.71, 0.82), (0.85, 0.66), 0.03))
    return pics.union(person, pics.minus(badge, check))


def welcome(width, height):
    rows = pager.gradient(width, height, TOP, BOTTOM)
    size = int(min(width, height) * 0.55)
    pager.paint(rows, (width - size) // 2, (height - size) // 2, pics.shape_rows(size, WHITE, welcome_sign()))
    return pics.png(width, height, [bytes(r) for r in rows])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for screen, (w, h) in SCREENS.items():
        pics.write(folder, "Reg_welcome_%d.png" % screen, welcome(w * SCALE, int(h * 0.6) * SCALE))


if __name__ == "__main__":
    main()
