#!/usr/bin/env python3
"""Writes the pictures of the "me" tab and its screens into resources/images/: the row icons
(personal centre, password, binding, help, about, settings) as white signs on rounded coloured
squares, the about page's application icon ("aboutIcon.png"), the feedback form's send sign
("ic_launch_white.png"), the password change's eye ("Reg_showPassword.png",
"Reg_unshowPassword.png") and the gender editor's mark of the chosen row ("ic_selected.png").

Run from anywhere: python3 scripts/make-me-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The shapes and
the PNG writer are those of make-contacts-pictures.py.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pic = sibling_script.load("contacts_pictures", "make-contacts-pictures.py")

WHITE = pic.WHITE
box, disc, union, minus, person = pic.box, pic.disc, pic.union, pic.minus, pic.person


def ring(cx, cy, r, w):
    return minus(disc(cx, cy, r), disc(cx, cy, r - w))


def padlock():
    body = box(0.28, 0.44, 0.72, 0.8, 0.05)
    shackle = minus(ring(0.5, 0.44, 0.17, 0.055), box(0.0, 0.44, 1.0, 1.0))
    legs = union(box(0.33, 0.4, 0.385, 0.46), box(0.615, 0.4, 0.67, 0.46))
    hole = box(0.475, 0.56, 0.525, 0.68)
    return minus(union(body, shackle, legs), hole)


def question():
    arc = minus(ring(0.5, 0.38, 0.16, 0.06), box(0.0, 0.38, 0.5, 1.0))
    stem = box(0.47, 0.5, 0.53, 0.64)
    dot = disc(0.5, 0.75, 0.05)
    return union(arc, stem, dot)


def info():
    return union(disc(0.5, 0.27, 0.06), box(0.45, 0.38, 0.55, 0.78, 0.02), box(0.4, 0.38, 0.5, 0.44),
                 box(0.4, 0.72, 0.6, 0.78))


def gear():
    import math
    def inside(u, v):
        dx, dy = u - 0.5, v - 0.5
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        tooth = 0.3 if math.cos(8 * a) > 0.3 else 0.24
        return 0.1 <= r <= tooth
    return inside


def link():
    return union(minus(box(0.18, 0.38, 0.56, 0.62, 0.12), box(0.25, 0.45, 0.49, 0.55, 0.05)),
                 minus(box(0.44, 0.38, 0.82, 0.62, 0.12), box(0.51, 0.45, 0.75, 0.55, 0.05)))


ROWS = {
    "ic_me_personage": ((52, 152, 219), person(0.5, 0.2, 1.3)),
    "ic_me_password": ((255, 156, 0), padlock()),
    "ic_me_binding": ((26, 188, 156), link()),
    "ic_me_help": ((155, 89, 182), question()),
    "ic_me_about": ((46, 134, 222), info()),
    "ic_me_set": ((127, 140, 141), gear()),
}


def eye(closed):
    lens = lambda u, v: ((u - 0.5) / 0.4) ** 2 + ((v - 0.5) / 0.22) ** 2 <= 1
    outline = minus(lens, lambda u, v: ((u - 0.5) / 0.34) ** 2 + ((v - 0.5) / 0.16) ** 2 <= 1)
    shape = union(outline, disc(0.5, 0.5, 0.11))
    if closed:
        bar = lambda u, v: abs((v - 0.5) - (u - 0.5) * 0.9) <= 0.04 and 0.12 <= u <= 0.88
        shape = union(shape, bar)
    return shape


def check_mark():
    def near(u, v, a, b, width):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= width * width
    return lambda u, v: near(u, v, (0.18, 0.52), (0.42, 0.76), 0.07) or near(u, v, (0.42, 0.76), (0.84, 0.26), 0.07)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    size = 44  # 22 points at two pixels a point
    for name, (colour, sign) in ROWS.items():
        pic.write(folder, name + ".png", pic.png(size, size, pic.layered(size, [(colour, pic.SQUARE), (WHITE, sign)])))
    # The application's icon: a speech bubble over a blue square.
    big = 240
    bubble = union(box(0.2, 0.24, 0.8, 0.64, 0.1),
                   lambda u, v: 0.62 <= v <= 0.78 and 0.3 <= u <= 0.3 + (0.78 - v) * 1.2)
    pic.write(folder, "aboutIcon.png", pic.png(big, big, pic.layered(big, [((0, 160, 233), pic.SQUARE), (WHITE, bubble)])))
    # Send: a white paper plane, for the navigation bar.
    plane = lambda u, v: (0.12 <= u <= 0.88 and abs(v - 0.5) <= (0.88 - u) * 0.55 and
                          not (u < 0.42 and abs(v - 0.5) < (0.42 - u) * 0.3))
    pic.write(folder, "ic_launch_white.png", pic.png(50, 50, pic.layered(50, [(WHITE, plane)])))
    grey = (150, 150, 150)
    pic.write(folder, "Reg_showPassword.png", pic.png(60, 60, pic.layered(60, [((0, 160, 233), eye(False))])))
    pic.write(folder, "Reg_unshowPassword.png", pic.png(60, 60, pic.layered(60, [(grey, eye(True))])))
    # The chosen gender's row: a blue check mark, 20 points at two pixels a point.
    pic.write(folder, "ic_selected.png", pic.png(40, 40, pic.layered(40, [((30, 170, 241), check_mark())])))


if __name__ == "__main__":
    main()
