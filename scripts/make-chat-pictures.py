#!/usr/bin/env python3
"""Writes the pictures of a conversation into resources/images/: the two bubble backgrounds
("bg_dialog_others.png" white with its tail on the left, "bg_dialog_me.png" green with its
tail on the right), the resend mark, the sound icon with its
three animation frames on each side, and the input bar's toggle, add button and the small
picture beneath it; the conversation window's right buttons and its tool panel's camera and
album buttons.

Run from anywhere: python3 scripts/make-chat-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import math
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
pics = sibling_script.load("login_pictures", "make-login-pictures.py")

SAMPLES = 4
WHITE = (255, 255, 255)
GREEN = (5, 188, 2)          # own pictures and voice bubbles
BORDER = (210, 210, 210)
RED = (240, 65, 52)
DARK = (90, 90, 90)
TOOL = (125, 125, 125)
TOOL_HL = (70, 70, 70)


def draw(width, height, layers):
    """layers: (colour, inside(x, y)) in pixel coordinates, painted in order over clear."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r = g = b = a = 0.0
            for colour, inside in layers:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        hits += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                cover = hits / float(SAMPLES * SAMPLES)
                if not cover:
                    continue
                # "over" with straight alpha
                out = cover + a * (1 - cover)
                r = (colour[0] * cover + r * a * (1 - cover)) / out
                g = (colour[1] * cover + g * a * (1 - cover)) / out
                b = (colour[2] * cover + b * a * (1 - cover)) / out
                a = out
            row.extend((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
        rows.append(bytes(row))
    return pics.png(width, height, rows)


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def triangle(ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1, d2, d3 = side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return inside


def union(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


# --- Bubbles. The caps the cell stretches them with (others: left 20, top 15; mine: left 12,
# top 15) keep the rounded corners and the tail, which sits above the stretched row.

def bubble(width, height, body_left, body_right, tail):
    body = rounded(body_left, 0.5, body_right, height - 0.5, 8)
    inner = rounded(body_left + 1, 1.5, body_right - 1, height - 1.5, 7)
    return union(body, tail), union(inner, tail)


def bubble_others():
    w, h = 40, 34
    outline, fill = bubble(w, h, 6, w - 0.5, triangle(0.5, 9, 7, 5, 7, 14))
    return draw(w, h, [(BORDER, outline), (WHITE, fill)])


def bubble_me():
    w, h = 30, 34
    outline, fill = bubble(w, h, 0.5, w - 6, triangle(w - 0.5, 9, w - 7, 5, w - 7, 14))
    return draw(w, h, [(GREEN, outline), (GREEN, fill)])


def prompt():
    s = 20
    mark = union(rounded(8.8, 4, 11.2, 12.5, 1.2), disc(10, 15.3, 1.4))
    return draw(s, s, [(RED, disc(10, 10, 9.5)), (WHITE, mark)])


def sound(colour, facing_right, arcs):
    """The speaker's waves: a dot and up to three arcs, opening right (the other side) or left."""
    w, h = 40, 35
    cx = 12 if facing_right else w - 12
    cy = h / 2.0

    def in_angle(x, y):
        angle = math.degrees(math.atan2(y - cy, (x - cx) if facing_right else (cx - x)))
        return -45 <= angle <= 45

    parts = [disc(cx, cy, 2.8)]
    for k in range(arcs):
        r = 7 + 5 * k
        parts.append(lambda x, y, r=r: in_angle(x, y) and ring(cx, cy, r + 1.2, r - 1.2)(x, y))
    return draw(w, h, [(colour, union(*parts))])


def toolbar_circle(colour, glyph):
    s = 66  # 33 points at scale 2
    return draw(s, s, [(colour, ring(33, 33, 30, 27.5)), (colour, glyph)])


def voice_glyph():
    waves = [lambda x, y, r=r: x >= 26 and abs(math.degrees(math.atan2(y - 33, x - 22))) <= 45 and
             ring(22, 33, r + 1.6, r - 1.6)(x, y) for r in (8, 15)]
    return union(disc(22, 33, 3.5), *waves)


def keyboard_glyph():
    keys = [box(17 + 7 * i, 24 + 7 * j, 21 + 7 * i, 28 + 7 * j) for i in range(5) for j in range(2)]
    frame = minus(rounded(13, 20, 53, 46, 3), rounded(15, 22, 51, 44, 2))
    return union(frame, box(24, 38, 42, 41), *keys)


def add_button():
    # Only a faint ring: the small picture beneath it shows through.
    s = 66
    return draw(s, s, [((200, 200, 200), ring(33, 33, 30, 28.5))])


def small_add():
    s = 18
    plus = union(box(8.2, 4, 9.8, 14), box(4, 8.2, 14, 9.8))
    return draw(s, s, [(TOOL, ring(9, 9, 8.5, 7.3)), (TOOL, plus)])


# --- The conversation window's right button and its tool panel.

def three_points():
    s = 88  # 44 points at scale 2
    return draw(s, s, [(WHITE, union(*[disc(28 + 16 * i, 44, 4.5) for i in range(3)]))])


def group_nav():
    s = 50  # 25 points at scale 2
    back = union(disc(32, 15, 6.5), rounded(21, 24, 43, 40, 8))
    front = union(disc(20, 18, 8), rounded(6, 29, 34, 46, 9))
    return draw(s, s, [(WHITE, minus(back, rounded(4, 27, 36, 48, 10))), (WHITE, front)])


def tool_button(glyph):
    s = 50
    frame = minus(rounded(0.5, 0.5, 49.5, 49.5, 8), rounded(1.5, 1.5, 48.5, 48.5, 7))
    return draw(s, s, [(WHITE, rounded(0.5, 0.5, 49.5, 49.5, 8)), (BORDER, frame), (TOOL, glyph)])


def camera_glyph():
    body = minus(rounded(10, 17, 40, 38, 3), disc(25, 27.5, 6.5))
    return union(body, box(19, 13, 31, 17), disc(25, 27.5, 4))


def picture_glyph():
    frame = minus(rounded(10, 13, 40, 37, 2), rounded(12, 15, 38, 35, 1))
    hill = triangle(13, 34, 23, 22, 31, 34)
    return union(frame, hill, triangle(24, 34, 30, 27, 37, 34), disc(32, 20, 2.5))


def pictures():
    yield "bg_dialog_others.png", bubble_others()
    yield "bg_dialog_me.png", bubble_me()
    yield "ic_prompt.png", prompt()
    for frame, arcs in ((0, 3), (1, 0), (2, 1), (3, 2)):
        yield "ic_sound0%d.png" % frame, sound(WHITE, False, arcs)
        yield "ic_sound1%d.png" % frame, sound(DARK, True, arcs)
    yield "ToolViewInputVoice@2x.png", toolbar_circle(TOOL, voice_glyph())
    yield "ToolViewInputVoiceHL@2x.png", toolbar_circle(TOOL_HL, voice_glyph())
    yield "ToolViewKeyboard@2x.png", toolbar_circle(TOOL, keyboard_glyph())
    yield "ToolViewKeyboardHL@2x.png", toolbar_circle(TOOL_HL, keyboard_glyph())
    yield "MyAppAddAppHL@2x.png", add_button()
    yield "icon_0040_Shape-36.png", small_add()
    yield "threePoint_normal@2x.png", three_points()
    yield "chat_group_nav@2x.png", group_nav()
    yield "btn_camera_unchecked.png", tool_button(camera_glyph())
    yield "btn_picture_unchecked.png", tool_button(picture_glyph())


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
