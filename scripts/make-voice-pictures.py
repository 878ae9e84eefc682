#!/usr/bin/env python3
"""Writes the pictures of hold-to-talk and the chat tab into resources/images/: the six
frames of the speaking animation ("chat_sound1".."chat_sound6": a microphone and a level
meter rising), the finger-moved-up picture ("chat_sound_finger": the microphone struck
through, release to cancel), the too-short picture ("timelittle.png"), the empty views of the
conversation list and the group list ("Chat_nomessage.png", "Chat_group.png"), the
navigation bar's add button ("ic_add_unchecked_ios.png"), the web page's recording panel
("ic_sound.png": a microphone on a round dark panel) and the chat tab's segment bar (white
segments, the selected one underlined in blue, a grey divider: "segChecked.png",
"segUnChecked.png", "segDicLine.png"; drawn stretched to each segment).

Run from anywhere: python3 scripts/make-voice-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import sys

import sibling_script

HERE = os.path.dirname(os.path.abspath(__file__))
chat = sibling_script.load("chat_pictures", "make-chat-pictures.py")
draw, rounded, union, minus, disc, ring, box, triangle = (chat.draw, chat.rounded, chat.union, chat.minus,
                                                          chat.disc, chat.ring, chat.box, chat.triangle)

PANEL = (40, 40, 40)
WHITE = (255, 255, 255)
RED = (240, 65, 52)
GREY = (200, 200, 200)
S = 150


def microphone(cx, cy):
    head = rounded(cx - 14, cy - 40, cx + 14, cy + 10, 14)
    cup = lambda x, y: y >= cy - 5 and ring(cx, cy - 5, 24, 20)(x, y)
    stem = box(cx - 2, cy + 19, cx + 2, cy + 32)
    foot = rounded(cx - 14, cy + 30, cx + 14, cy + 34, 2)
    return union(head, cup, stem, foot)


def speaking(level):
    meter = [box(98, 92 - 9 * k, 98 + 8 + 4 * k, 96 - 9 * k) for k in range(level)]
    layers = [(PANEL, rounded(0, 0, S, S, 10)), (WHITE, microphone(58, 70))]
    if meter:
        layers.append((WHITE, union(*meter)))
    return draw(S, S, layers)


def finger():
    slash = lambda x, y: abs((y - 30) - (x - 35)) <= 4 and 35 <= x <= 115
    return draw(S, S, [(PANEL, rounded(0, 0, S, S, 10)), (WHITE, microphone(75, 70)), (RED, slash)])


def too_short():
    mark = union(rounded(70, 35, 80, 95, 4), disc(75, 112, 6))
    return draw(S, S, [(PANEL, rounded(0, 0, S, S, 10)), (WHITE, mark)])


def empty_chat():
    s = 161
    bubble = union(rounded(20, 30, 141, 110, 22), triangle(45, 105, 70, 105, 40, 135))
    dots = union(*[disc(55 + 25 * k, 70, 7) for k in range(3)])
    return draw(s, s, [(GREY, bubble), (WHITE, dots)])


def empty_groups():
    s = 161
    people = []
    for cx, cy, r in ((50, 70, 16), (111, 70, 16), (80, 60, 20)):
        people.append(disc(cx, cy, r))
        people.append(lambda x, y, cx=cx, cy=cy, r=r: y >= cy + r + 4 and disc(cx, cy + 2.6 * r, 1.7 * r)(x, y)
                      and y <= cy + 2.6 * r)
    return draw(s, s, [(GREY, union(*people))])


def add_button():
    s = 50
    plus = union(box(23, 12, 27, 38), box(12, 23, 38, 27))
    return draw(s, s, [(WHITE, plus)])


def recording():
    return draw(S, S, [(PANEL, disc(S / 2, S / 2, S / 2)), (WHITE, microphone(S / 2, 78))])


SEG_BLUE = (0, 167, 241)
SEG_LINE = (215, 215, 215)


def segment(selected):
    w, h = 40, 88
    layers = [(WHITE, box(0, 0, w, h))]
    if selected:
        layers.append((SEG_BLUE, box(0, h - 4, w, h)))
    return draw(w, h, layers)


def segment_divider():
    return draw(2, 88, [(SEG_LINE, box(0, 20, 2, 68))])


def pictures():
    for k in range(1, 7):
        yield "chat_sound%d.png" % k, speaking(k)
    yield "chat_sound_finger.png", finger()
    yield "timelittle.png", too_short()
    yield "Chat_nomessage.png", empty_chat()
    yield "Chat_group.png", empty_groups()
    yield "ic_add_unchecked_ios.png", add_button()
    yield "ic_sound.png", recording()
    yield "segChecked.png", segment(True)
    yield "segUnChecked.png", segment(False)
    yield "segDicLine.png", segment_divider()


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
