#!/usr/bin/env python3
"""Writes the circle's emoticon pictures into resources/images/emoticons/: one small face per
emoticon name ("1" to "50"), 14 points square at scale 2 ("1@2x.png" ...). The app reaches
them only through its fixed table of these names (CircleEmoticons), so the list below and
that table go together.

Run from anywhere: python3 scripts/make-circle-emoticons.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import math
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
shapes = sibling_script.load("chat_pictures", "make-chat-pictures.py")

SIDE = 28  # pixels: 14 points at scale 2
COUNT = 50
FACE = (252, 201, 52)
RIM = (214, 152, 20)
FEATURE = (92, 54, 18)
CHEEK = (246, 128, 120)
TONGUE = (226, 76, 76)
HEART = (226, 46, 60)


def arc(cx, cy, r_out, r_in, lower):
    """The lower (smile) or upper (frown) half of a ring."""
    ring = shapes.ring(cx, cy, r_out, r_in)
    return lambda x, y: ring(x, y) and ((y >= cy) if lower else (y <= cy))


def heart(cx, cy, s):
    lobes = shapes.union(shapes.disc(cx - s * 0.5, cy - s * 0.2, s * 0.55), shapes.disc(cx + s * 0.5, cy - s * 0.2, s * 0.55))
    return shapes.union(lobes, shapes.triangle(cx - s * 1.02, cy, cx + s * 1.02, cy, cx, cy + s * 1.1))


# Eyes: each gives (colour, shape) layers for both eyes at y = 11.
def eyes_dots():
    return [(FEATURE, shapes.union(shapes.disc(9.5, 11, 2), shapes.disc(18.5, 11, 2)))]


def eyes_happy():
    return [(FEATURE, shapes.union(arc(9.5, 12.5, 3, 1.6, False), arc(18.5, 12.5, 3, 1.6, False)))]


def eyes_flat():
    return [(FEATURE, shapes.union(shapes.box(6.5, 10.2, 12.5, 11.8), shapes.box(15.5, 10.2, 21.5, 11.8)))]


def eyes_hearts():
    return [(HEART, shapes.union(heart(9.5, 11, 2.6), heart(18.5, 11, 2.6)))]


def eyes_wink():
    return [(FEATURE, shapes.union(shapes.disc(9.5, 11, 2), arc(18.5, 12.5, 3, 1.6, False)))]


# Mouths, centred at x = 14.
def mouth_smile():
    return [(FEATURE, arc(14, 15, 6.5, 5, True))]


def mouth_laugh():
    open_mouth = lambda x, y: (x - 14) ** 2 + (y - 16) ** 2 <= 36 and y >= 16
    tongue = lambda x, y: (x - 14) ** 2 + (y - 21) ** 2 <= 7 and open_mouth(x, y)
    return [(FEATURE, open_mouth), (TONGUE, tongue)]


def mouth_flat():
    return [(FEATURE, shapes.box(9, 18.2, 19, 19.8))]


def mouth_frown():
    return [(FEATURE, arc(14, 22.5, 5.5, 4, False))]


def mouth_o():
    return [(FEATURE, shapes.ring(14, 19, 3, 1.6))]


EYES = [eyes_dots, eyes_happy, eyes_flat, eyes_hearts, eyes_wink]
MOUTHS = [mouth_smile, mouth_laugh, mouth_flat, mouth_frown, mouth_o]


def face(number):
    """Emoticon 1 to 50: every eye with every mouth, then again with blushing cheeks."""
    index = number - 1
    eyes = EYES[index % len(EYES)]
    mouth = MOUTHS[(index // len(EYES)) % len(MOUTHS)]
    blush = index >= len(EYES) * len(MOUTHS)
    layers = [(RIM, shapes.disc(14, 14, 13.5)), (FACE, shapes.disc(14, 14, 12.3))]
    if blush:
        layers.append((CHEEK, shapes.union(shapes.disc(6, 16.5, 2.4), shapes.disc(22, 16.5, 2.4))))
    layers += eyes() + mouth()
    return shapes.draw(SIDE, SIDE, layers)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    folder = os.path.join(folder, "emoticons")
    os.makedirs(folder, exist_ok=True)
    for number in range(1, COUNT + 1):
        with open(os.path.join(folder, "%d@2x.png" % number), "wb") as f:
            f.write(face(number))


if __name__ == "__main__":
    main()
