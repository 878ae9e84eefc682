#!/usr/bin/env python3
"""Writes the editable grid's delete sign into resources/images/: "ic_delete.png", a red disc
with a white bar across, 15 points at twice the scale.

Run from anywhere: python3 scripts/make-grid-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The PNG writer
and the shapes are those of make-contacts-pictures.py.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pic = sibling_script.load("contacts_pictures", "make-contacts-pictures.py")

RED = (231, 76, 60)
WHITE = (255, 255, 255)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    size = 30
    rows = pic.layered(size, [(RED, pic.disc(0.5, 0.5, 0.48)), (WHITE, pic.box(0.24, 0.44, 0.76, 0.56, 0.04))])
    pic.write(folder, "ic_delete.png", pic.png(size, size, rows))


if __name__ == "__main__":
    main()
