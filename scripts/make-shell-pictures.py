#!/usr/bin/env python3
"""Writes the shell's stand-in pictures into resources/images/: the cover picture shown until
a user's own has come ("friend_background_iphone.png"), the notice sign of the session
("ic_notice_ios.png"), and the covers that hide a guide page while it loads, one per screen
size ("h5_bg_4s.png" 320 x 480, "h5_bg_5s.png" 320 x 568, "h5_bg_6.png" 375 x 667,
"h5_bg_6p.png" 414 x 736, "h5_bg_pad.png" 768 x 1024).

Run from anywhere: python3 scripts/make-shell-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The PNG writer,
the shapes and the file writer are those of make-login-pictures.py (its shapes take any
coordinates; these are pixels).
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pics = sibling_script.load("login_pictures", "make-login-pictures.py")
png, disc, box, union, minus, write = pics.png, pics.disc, pics.box, pics.union, pics.minus, pics.write

SAMPLES = 4  # per pixel side, for smooth edges
WHITE = (255, 255, 255)



class Canvas:
    """RGBA pixels, painted from back to front with shapes given in pixel coordinates."""

    def __init__(self, width, height, background):
        """background(y) -> (r, g, b, a) for the row y, a from 0 to 1."""
        self.width, self.height = width, height
        self.pixels = [[background(y)] * width for y in range(height)]

    def paint(self, colour, inside, box):
        """colour where inside(x, y) holds, sampled within box = (x0, y0, x1, y1) only."""
        x0, y0, x1, y1 = (max(0, int(box[0])), max(0, int(box[1])),
                          min(self.width, int(box[2]) + 1), min(self.height, int(box[3]) + 1))
        for y in range(y0, y1):
            row = self.pixels[y]
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        hits += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                a = hits / float(SAMPLES * SAMPLES)
                if not a:
                    continue
                r, g, b, alpha = row[x]
                out_a = a + alpha * (1 - a)
                mix = lambda c, d: (c * a + d * alpha * (1 - a)) / out_a
                row[x] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out_a)

    def rows(self):
        out = []
        for row in self.pixels:
            data = bytearray()
            for r, g, b, a in row:
                data.extend((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
            out.append(bytes(data))
        return out

    def png(self):
        return png(self.width, self.height, self.rows())


def gradient(top, bottom, height):
    def colour(y):
        t = y / float(max(1, height - 1))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3)) + (1.0,)
    return colour


def transparent(_y):
    return (0.0, 0.0, 0.0, 0.0)


# --- Shapes in pixel coordinates (beside those of make-login-pictures.py).

def hill(cx, base, half_width, height):
    """A rounded hill standing on the line y = base."""
    return lambda x, y: y <= base and ((x - cx) / half_width) ** 2 + ((y - base) / height) ** 2 <= 1


def cover(width, height):
    """A quiet landscape: sky, sun and two hills, as a cover picture until the user's own."""
    c = Canvas(width, height, gradient((120, 190, 240), (200, 230, 250), height))
    c.paint((255, 236, 170), disc(width * 0.78, height * 0.3, height * 0.1),
            (width * 0.66, height * 0.18, width * 0.9, height * 0.42))
    c.paint((150, 205, 120), hill(width * 0.25, height, width * 0.55, height * 0.45),
            (0, height * 0.5, width, height))
    c.paint((110, 180, 95), hill(width * 0.8, height, width * 0.5, height * 0.32),
            (width * 0.25, height * 0.6, width, height))
    return c.png()


def notice_sign(size):
    """A white exclamation mark on an orange disc."""
    c = Canvas(size, size, transparent)
    s = float(size)
    c.paint((255, 120, 60), disc(s / 2, s / 2, s / 2), (0, 0, s, s))
    mark = union(box(s * 0.44, s * 0.2, s * 0.56, s * 0.6, s * 0.06), disc(s / 2, s * 0.74, s * 0.07))
    c.paint(WHITE, mark, (s * 0.3, s * 0.15, s * 0.7, s * 0.85))
    return c.png()


def guide_cover(width, height):
    """A pale sheet with a page sign in its middle, while the guide page loads."""
    c = Canvas(width, height, gradient((236, 244, 252), (250, 252, 255), height))
    side = min(width, height) * 0.22
    cx, cy = width / 2.0, height * 0.45
    x0, y0, x1, y1 = cx - side / 2, cy - side * 0.65, cx + side / 2, cy + side * 0.65
    c.paint((3, 169, 244), box(x0, y0, x1, y1, side * 0.08), (x0, y0, x1, y1))
    lines = union(*[box(x0 + side * 0.18, y0 + side * (0.3 + 0.22 * i), x1 - side * (0.18 + 0.2 * (i % 2)),
                        y0 + side * (0.38 + 0.22 * i), side * 0.04) for i in range(4)])
    c.paint(WHITE, lines, (x0, y0, x1, y1))
    return c.png()



def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)

    write(folder, "friend_background_iphone.png", cover(640, 480))
    write(folder, "ic_notice_ios.png", notice_sign(40))
    for name, (w, h) in [("h5_bg_4s", (320, 480)), ("h5_bg_5s", (320, 568)), ("h5_bg_6", (375, 667)),
                         ("h5_bg_6p", (414, 736)), ("h5_bg_pad", (768, 1024))]:
        write(folder, name + ".png", guide_cover(w, h))


if __name__ == "__main__":
    main()
