#!/usr/bin/env python3
"""Writes the pictures of the contacts list into resources/images/: the icons of its entry
rows (new friends, groups, bound students, classes, parents, teachers) as white signs on
rounded coloured squares, the grey head picture shown until a friend's own has come
("ic_head.png"), the round picture of a chat group ("bg_chat_group.png"), the pictures
that stand for an empty roster (a student's teachers, parents, a student's guardians, a
parent's bound students, a teacher's classes and a class's students) or an empty list of
friend requests and the gender marks of a bound student's detail.

Run from anywhere: python3 scripts/make-contacts-pictures.py [images folder]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import struct
import sys
import zlib

SAMPLES = 4  # per pixel side, for smooth edges
WHITE = (255, 255, 255)


def png(width, height, rows):
    """rows: a list of height byte strings, each width RGBA pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def coverage(size_px, inside):
    """For each pixel the share of its samples where inside(u, v) holds, u and v from 0 to 1."""
    out = []
    for y in range(size_px):
        row = []
        for x in range(size_px):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    hits += inside((x + (sx + 0.5) / SAMPLES) / size_px, (y + (sy + 0.5) / SAMPLES) / size_px)
            row.append(hits / float(SAMPLES * SAMPLES))
        out.append(row)
    return out


def layered(size_px, layers):
    """layers: (colour, inside) from back to front, painted over a transparent square."""
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size_px for _ in range(size_px)]
    for colour, inside in layers:
        cover = coverage(size_px, inside)
        for y in range(size_px):
            for x in range(size_px):
                a = cover[y][x]
                if not a:
                    continue
                r, g, b, alpha = pixels[y][x]
                out_a = a + alpha * (1 - a)
                mix = lambda c, d: (c * a + d * alpha * (1 - a)) / out_a
                pixels[y][x] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out_a)
    rows = []
    for row in pixels:
        data = bytearray()
        for r, g, b, a in row:
            data.extend((int(round(r)), int(round(g)), int(round(b)), int(round(255 * a))))
        rows.append(bytes(data))
    return rows


# --- Shapes on the unit square.

def disc(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def box(x0, y0, x1, y1, radius=0.0):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + radius), x1 - radius)
        cy = min(max(v, y0 + radius), y1 - radius)
        return (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius
    return inside


def union(*parts):
    return lambda u, v: any(p(u, v) for p in parts)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


def person(cx, top, scale):
    """A head and shoulders, top of the head at `top`, `scale` 1 about half the square high."""
    head = disc(cx, top + 0.11 * scale, 0.11 * scale)
    shoulders = lambda u, v: (top + 0.26 * scale <= v <= top + 0.5 * scale and
                              ((u - cx) / (0.2 * scale)) ** 2 + ((v - (top + 0.5 * scale)) / (0.26 * scale)) ** 2 <= 1)
    return union(head, shoulders)


def plus(cx, cy, r, w):
    return union(box(cx - w, cy - r, cx + w, cy + r), box(cx - r, cy - w, cx + r, cy + w))


SQUARE = box(0.0, 0.0, 1.0, 1.0, 0.16)

ENTRIES = {
    # new friends: a person and a plus
    "chat_newFriend_new": ((255, 156, 0), union(person(0.42, 0.2, 1.2), plus(0.75, 0.68, 0.12, 0.035))),
    # groups: two people side by side
    "chat_group_new": ((26, 188, 156), union(person(0.35, 0.24, 1.0), person(0.65, 0.24, 1.0))),
    # bound students: a person under a mortarboard
    "chat_myStudent_new": ((52, 152, 219), union(
        person(0.5, 0.3, 1.0),
        lambda u, v: 0.14 <= v <= 0.3 and abs(u - 0.5) <= 0.3 - abs(v - 0.22) * 1.8)),
    # classes: a blackboard on its stand
    "chat_class_new": ((155, 89, 182), union(
        minus(box(0.2, 0.22, 0.8, 0.64, 0.03), box(0.26, 0.28, 0.74, 0.58)),
        box(0.3, 0.36, 0.6, 0.4), box(0.3, 0.46, 0.52, 0.5),
        box(0.32, 0.64, 0.37, 0.8), box(0.63, 0.64, 0.68, 0.8))),
    # parents: a tall person beside a small one
    "chat_myParents_new": ((231, 76, 60), union(person(0.4, 0.18, 1.25), person(0.7, 0.42, 0.8))),
    # teachers: a person beside a board
    "chat_myTeacher_new": ((46, 134, 222), union(
        person(0.36, 0.24, 1.1), minus(box(0.58, 0.2, 0.86, 0.56, 0.02), box(0.62, 0.24, 0.82, 0.52)))),
}


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)

    # Entry icons: 40 by 40 points, at two pixels a point.
    size = 80
    for name, (colour, sign) in ENTRIES.items():
        write(folder, name + "@2x.png", png(size, size, layered(size, [(colour, SQUARE), (WHITE, sign)])))

    # The head picture until a friend's own has come, and a chat group's picture.
    write(folder, "ic_head.png",
          png(size, size, layered(size, [((200, 205, 212), SQUARE), (WHITE, person(0.5, 0.2, 1.4))])))
    write(folder, "bg_chat_group.png",
          png(size, size, layered(size, [((90, 170, 240), disc(0.5, 0.5, 0.5)),
                                         (WHITE, union(person(0.36, 0.26, 0.95), person(0.64, 0.26, 0.95)))])))

    # Empty rosters: a light sign on a pale disc, 161 points square.
    pale, light = (236, 238, 242), (196, 202, 210)
    empty = 161
    for name, sign in (("Chat_myteacher.png", ENTRIES["chat_myTeacher_new"][1]),
                       ("Chat_myfamily.png", ENTRIES["chat_myParents_new"][1]),
                       ("Chat_familes.png", union(person(0.3, 0.24, 1.0), person(0.54, 0.2, 1.2),
                                                  person(0.76, 0.42, 0.7))),
                       ("Chat_mychild.png", ENTRIES["chat_myStudent_new"][1]),
                       ("Chat_newfnd.png", ENTRIES["chat_newFriend_new"][1]),
                       ("Chat_myclass.png", ENTRIES["chat_class_new"][1]),
                       ("Chat_mystudent.png", union(person(0.3, 0.3, 0.9), person(0.5, 0.26, 1.0),
                                                    person(0.7, 0.3, 0.9)))):
        write(folder, name, png(empty, empty, layered(empty, [(pale, disc(0.5, 0.5, 0.5)), (light, sign)])))

    # A bound student's gender beside the name: a white person on a blue or a pink disc,
    # 15 points square.
    mark = 30
    for name, colour in (("ic_personal_information_man.png", (52, 152, 219)),
                         ("ic_personal_information_women.png", (236, 112, 150))):
        write(folder, name, png(mark, mark, layered(mark, [(colour, disc(0.5, 0.5, 0.5)),
                                                           (WHITE, person(0.5, 0.28, 0.9))])))


if __name__ == "__main__":
    main()
