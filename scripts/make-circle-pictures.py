#!/usr/bin/env python3
"""Writes the circle's own pictures into resources/images/: the marks of a post's action row
("reply-5.png" a speech bubble, "favour-4.png" a hollow heart, "favour-5.png" a full heart,
"deleteImage-01.png" a bin), the praise bubble behind the praise line ("bg_01.png", light
grey with its tail at the top left; the post cell stretches it with a left cap of 100 and a
top cap of 8, which keep the tail), the head picture a post cell shows until the poster's has
come ("icon_head.png"), and the feed header's pictures: the tablet's cover
("friend_background_ipad.png"), the shade laid over a cover ("friend_shade.png") and the head
picture until the user's own ("friend_headimg.png"); the compose page's add-a-picture square
("addimg.png") and audience tick boxes ("range-5.png", "range-5D.png"), the feed's add-a-post
pen ("ic_circle_write_unchecked_ios.png") and the reply bar's send button ("friend_replybutton.png"). The app reaches them only through its
table of circle pictures (CirclePictures), so the two go together.

Run from anywhere: python3 scripts/make-circle-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run. The shapes and
the small-picture painter are those of make-chat-pictures.py, the canvas and the cover those
of make-shell-pictures.py.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))


chat = sibling_script.load("chat_pictures", "make-chat-pictures.py")
shell = sibling_script.load("shell_pictures", "make-shell-pictures.py")
draw, rounded, triangle, union, minus, disc, ring, box = (chat.draw, chat.rounded, chat.triangle, chat.union,
                                                          chat.minus, chat.disc, chat.ring, chat.box)

LINK = (44, 89, 140)     # the cell's blue of "赞", "评论", "删除"
PRAISED = (226, 60, 70)
BUBBLE = (240, 240, 240)  # the comments' background, which the bubble joins
HEAD_BACK = (214, 220, 228)
HEAD = (160, 170, 182)


def heart(cx, cy, s):
    """A heart of half-width s around (cx, cy)."""
    lobes = union(disc(cx - s * 0.5, cy - s * 0.2, s * 0.52), disc(cx + s * 0.5, cy - s * 0.2, s * 0.52))
    return union(lobes, triangle(cx - s * 1.0, cy - s * 0.05, cx + s * 1.0, cy - s * 0.05, cx, cy + s * 0.95))


def favour(filled):
    """15 x 13 points at scale 2."""
    outer = heart(15, 13.5, 12)
    if filled:
        return draw(30, 26, [(PRAISED, outer)])
    return draw(30, 26, [(LINK, minus(outer, heart(15, 13.0, 8.2)))])


def reply():
    """A speech bubble, 15 x 13 points at scale 2."""
    body = rounded(2, 2, 28, 19, 5)
    tail = triangle(7, 18, 14, 18, 6, 25)
    outline = minus(union(body, tail), union(rounded(4.5, 4.5, 25.5, 16.5, 3), triangle(8.5, 16, 12, 16, 8, 21)))
    return draw(30, 26, [(LINK, outline)])


def delete_mark():
    """A bin, 15 x 13 points at scale 2."""
    lid = union(box(5, 3, 25, 5.5), box(12, 1, 18, 3.5))
    can = minus(rounded(7, 6.5, 23, 25, 2), rounded(9.5, 6.5, 20.5, 22.5, 1))
    ribs = union(box(12.8, 9, 14.2, 20), box(15.8, 9, 17.2, 20))
    return draw(30, 26, [(LINK, union(lid, can, ribs))])


def praise_bubble():
    """120 x 30 points: the tail stands in the top 8 points, left of the 100-point cap."""
    body = rounded(0, 6, 119.99, 29.99, 3)
    tail = triangle(12, 6.5, 24, 6.5, 18, 0)
    return draw(120, 30, [(BUBBLE, union(body, tail))])


def head(side, back, figure):
    """A person's outline on a square: the placeholder of a head picture."""
    s = float(side)
    shoulders = minus(disc(s / 2, s * 1.08, s * 0.42), box(0, s, s, s * 2))
    return draw(side, side, [(back, box(0, 0, s, s)), (figure, disc(s / 2, s * 0.4, s * 0.19)), (figure, shoulders)])


def shade(width, height):
    """Clear at the top, darker towards the bottom, where the name stands on the cover."""
    def colour(y):
        t = y / float(max(1, height - 1))
        return (0.0, 0.0, 0.0, 0.45 * t * t)
    return shell.Canvas(width, height, colour).png()


def add_picture():
    """The compose page's add-a-picture square, 75 points at scale 2: a grey frame and a plus."""
    frame = minus(box(0, 0, 150, 150), box(3, 3, 147, 147))
    plus = union(box(71, 45, 79, 105), box(45, 71, 105, 79))
    return draw(150, 150, [((200, 200, 200), frame), ((170, 170, 170), plus)])


def tick_box(ticked):
    """An audience's tick box, 20 points at scale 2."""
    if not ticked:
        return draw(40, 40, [((180, 180, 180), minus(rounded(2, 2, 38, 38, 6), rounded(5, 5, 35, 35, 4)))])
    mark = union(triangle(9, 20, 14, 15, 19, 31), triangle(14, 31, 31, 11, 35, 15), triangle(14, 31, 19, 31, 35, 15))
    return draw(40, 40, [(LINK, rounded(2, 2, 38, 38, 6)), ((255, 255, 255), mark)])


def write_mark():
    """The feed's add-a-post button, 22 points at scale 2: a pen over a line."""
    pen = union(triangle(10, 30, 30, 6, 36, 12), triangle(10, 30, 16, 36, 36, 12), triangle(6, 40, 10, 30, 16, 36))
    return draw(44, 44, [((255, 255, 255), union(pen, box(20, 38, 40, 41)))])


def reply_button():
    """The reply bar's send button behind its title, 60 x 30 points at scale 2."""
    return draw(120, 60, [(LINK, rounded(0, 0, 120, 60, 10))])


def pictures():
    yield "reply-5.png", reply()
    yield "favour-4.png", favour(False)
    yield "favour-5.png", favour(True)
    yield "deleteImage-01.png", delete_mark()
    yield "bg_01.png", praise_bubble()
    yield "icon_head.png", head(90, HEAD_BACK, HEAD)
    yield "friend_headimg.png", head(134, (236, 236, 236), (190, 190, 190))
    yield "friend_shade.png", shade(320, 200)
    yield "friend_background_ipad.png", shell.cover(768, 480)
    yield "addimg.png", add_picture()
    yield "range-5.png", tick_box(False)
    yield "range-5D.png", tick_box(True)
    yield "ic_circle_write_unchecked_ios.png", write_mark()
    yield "friend_replybutton.png", reply_button()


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
