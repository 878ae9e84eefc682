#!/usr/bin/env python3
"""Writes the pictures of the message home into resources/images/: the banner's placeholder
("bg_banner.png"), the four category buttons' pictures, the small coloured bars of the section
headers, the arrow at their right ("first_next@2x.png") and the notice rows' placeholder icon
("ic_school.png").

Run from anywhere: python3 scripts/make-home-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
chat = sibling_script.load("chat_pictures", "make-chat-pictures.py")

draw, rounded, triangle, union, minus, disc, ring, box = (chat.draw, chat.rounded, chat.triangle, chat.union,
                                                           chat.minus, chat.disc, chat.ring, chat.box)

WHITE = (255, 255, 255)
GREY = (160, 160, 160)
# One colour per category: student news, apps, school, the service's notices.
COLOURS = [(255, 152, 0), (3, 160, 255), (76, 175, 80), (156, 39, 176)]


def banner():
    """A pale band with a faint stack of cards in its middle, while the real pictures load."""
    w, h = 320, 95
    back = box(0, 0, w, h)
    cards = union(rounded(130, 27, 190, 68, 5), rounded(136, 21, 184, 25, 2))
    return draw(w, h, [((226, 234, 242), back), ((204, 216, 228), cards)])


def section_bar(colour):
    return draw(4, 21, [(colour, box(0, 0, 4, 21))])


def student():
    head = disc(16, 11, 5.5)
    body = minus(disc(16, 29, 11), box(0, 26, 32, 32))
    return union(head, body)


def apps():
    return union(*[rounded(6 + 11 * i, 6 + 11 * j, 15 + 11 * i, 15 + 11 * j, 2) for i in range(2) for j in range(2)])


def school():
    roof = triangle(4, 14, 16, 5, 28, 14)
    walls = minus(box(7, 14, 25, 27), box(14, 19, 18, 27))
    return union(roof, walls)


def bell():
    cup = union(rounded(9, 8, 23, 24, 6), box(7, 20, 25, 23))
    return union(cup, disc(16, 26, 2.5), box(15, 5, 17, 8))


def button_picture(colour, glyph):
    return draw(32, 32, [(colour, glyph)])


def chevron():
    # 7 x 16 points at scale 2.
    return draw(14, 32, [(GREY, minus(triangle(1, 1, 13, 16, 1, 31), triangle(1, 6, 9, 16, 1, 26)))])


def notice_icon():
    w = 45
    return draw(w, w, [((3, 160, 255), rounded(0.5, 0.5, w - 0.5, w - 0.5, 6)),
                       (WHITE, union(triangle(10, 21, 22.5, 11, 35, 21), minus(box(13, 21, 32, 34), box(20, 26, 25, 34))))])


def pictures():
    yield "bg_banner.png", banner()
    for name, colour in zip(("studentQuestion.png", "apply.png", "school.png", "dalRun.png"), COLOURS):
        yield name, section_bar(colour)
    for name, colour, glyph in zip(("ic_xuexun_unchecked.png", "ic_application_unchecked.png",
                                    "ic_school_unchecked.png", "ic_dalrun_unchecked.png"),
                                   COLOURS, (student(), apps(), school(), bell())):
        yield name, button_picture(colour, glyph)
    yield "first_next@2x.png", chevron()
    yield "ic_school.png", notice_icon()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, data in pictures():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        print(path)


if __name__ == "__main__":
    main()
