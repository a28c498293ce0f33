"""The three built-in screens: title screen, reader frame, menu backdrop.

Writes ../screens/OPEN.ANS, READCODE.ANS and MENU1.ANS. The functional cells
(labels, rules, blank fields) are where the reader writes into the picture or
reacts to a click; they are drawn here exactly and checked by the tests.
"""

import os

from ansikit import *
from art import *
import fonts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "screens")


def rule(c, y, colour=DARKGRAY):
    c.fill(2, y, 79, y, 0xC4, colour)


def title_screen():
    c = Canvas(25)
    rule(c, 1)
    rule(c, 22)
    rule(c, 24)

    # The field: a honeycomb in pixels, rows 2-20, brown near the middle
    # and dark grey further out, a few cells filled with honey.
    field = Pixels(80, 38)
    edges = hex_edges(80, 38, 8.0, 4.0, 3.0)
    filled = {(2, 0), (3, 1), (8, 0), (5, 4), (6, 5), (1, 5), (7, 4), (9, 1), (4, 0)}
    for (x, y), (d, cell) in edges.items():
        r = ((x - 40) / 44.0) ** 2 + ((y - 18) / 16.0) ** 2
        if d < 0.7:
            if r < 0.6:
                field.set(x, y, BROWN)
            elif r < 1.25 and (x * 7 + y * 3) % 9:
                field.set(x, y, DARKGRAY)
        elif cell in filled and r < 1.0 and d > 1.2:
            field.set(x, y, YELLOW if d > 3.2 and y % 2 == 0 else BROWN)

    # MORVANE in honey: a yellow face lit from the left and the top, a brown
    # foot, a brown and red extrusion down and right.
    on, w, h = mask(fonts.BIG, "MORVANE", spacing=2)
    ox, oy = (80 - w - 2) // 2, 12

    def face(x, y):
        if y < 2:
            return WHITE
        return YELLOW if y < 10 else BROWN
    halo(field, on, ox, oy, reach=1)
    halo(field, on, ox + 1, oy + 1, reach=1)
    for k, col in ((1, BROWN),):
        for (x, y) in on:
            field.set(ox + x + k, oy + y + k, col)
    for (x, y) in on:
        field.set(ox + x, oy + y, face(x, y))
    bee_px = bee_pixels()
    for y in range(bee_px.h):
        for x in range(bee_px.w):
            if bee_px.get(x, y) is not None:
                field.set(60 + x, 2 + y, bee_px.get(x, y))
    field.compose(c, 1, 2)

    trail = [(59, 4), (56, 5), (53, 5), (50, 6)]
    for i, (x, y) in enumerate(trail):
        c.put(x, y, 0xF9, [WHITE, LIGHTGRAY, DARKGRAY, DARKGRAY][i])

    # Tag line under the logo.
    tag = "the disk magazine of"
    c.fill(25, 16, 56, 16, " ", LIGHTGRAY)
    c.colored(27, 16, [("\xfe ", DARKGRAY), (tag, LIGHTGRAY), (" ", LIGHTGRAY), ("APIARY", YELLOW),
                       (" \xfe", DARKGRAY)])
    c.fill(30, 17, 51, 17, " ", LIGHTGRAY)
    c.colored(33, 17, [("issue ", DARKGRAY), ("#01", WHITE), (" \x04 ", BROWN), ("spring 96", DARKGRAY)])

    # The name in spaced letters on row 21.
    c.fill(1, 21, 80, 21, " ", LIGHTGRAY)
    name = "M O R V A N E"
    x = 41 - len(name) // 2
    c.colored(x - 5, 21, [("\xc4\xc4", BROWN), ("\xcd ", YELLOW)])
    for i, ch in enumerate(name):
        c.put(x + i, 21, ch, WHITE if i % 4 == 0 else YELLOW)
    c.colored(x + len(name), 21, [(" \xcd", YELLOW), ("\xc4\xc4", BROWN)])

    # The artist's credit, top left.
    c.fill(1, 2, 10, 4, " ", LIGHTGRAY)
    c.text(2, 2, "ans by", DARKGRAY)
    c.text(2, 3, "Cinder", YELLOW)
    c.colored(2, 4, [("[", DARKGRAY), ("Apiary", BROWN), ("]", DARKGRAY)])

    # The question and the answer's place.
    c.colored(9, 23, [("Are you ready to get a ", LIGHTGRAY), ("major buzz", WHITE), ("?", LIGHTGRAY)])
    c.colored(45, 23, [("(", DARKGRAY), ("Y", WHITE), ("/", LIGHTGRAY), ("N", WHITE), (")", DARKGRAY)])
    return c


def reader_frame():
    c = Canvas(25)
    fr, hi, dots = DARKGRAY, LIGHTGRAY, DARKGRAY
    # Header box, rows 1-4, columns 2-79.
    c.put(2, 1, 0xDA, hi)
    c.fill(3, 1, 78, 1, 0xC4, fr)
    c.put(79, 1, 0xBF, fr)
    c.put(2, 4, 0xC0, fr)
    c.fill(3, 4, 78, 4, 0xC4, fr)
    c.put(79, 4, 0xD9, fr)
    for y in (2, 3):
        c.put(2, y, 0xB3, hi if y == 2 else fr)
        c.put(79, y, 0xB3, fr)
    # A touch of light on the top left corner of the frame.
    c.fill(3, 1, 8, 1, 0xC4, hi)
    c.fill(73, 4, 78, 4, 0xC4, hi)
    # Dots and the magazine's mark in the free parts of the header.
    c.colored(4, 2, [("\xf9\xf9", dots), (" MORVANE ", LIGHTMAGENTA), ("\xf9\xf9", dots)])
    c.colored(4, 3, [("\xf9", dots), (" issue ", MAGENTA), ("#01", WHITE), (" \xf9\xf9", dots)])
    c.fill(20, 2, 22, 3, 0xF9, dots)
    c.put(21, 2, 0xB3, fr)
    c.put(21, 3, 0xB3, fr)
    c.text(24, 2, "Author:", LIGHTCYAN)
    c.text(24, 3, "Title :", LIGHTCYAN)
    c.text(64, 3, "Read:", LIGHTCYAN)
    c.text(73, 3, "%", CYAN)
    c.colored(66, 2, [("\xf9\xf9\xf9", dots), (" Apiary ", MAGENTA), ("\xf9\xf9", dots)])
    c.fill(74, 3, 78, 3, 0xF9, dots)

    # Bottom bar, rows 22-23, columns 2-79.
    c.put(2, 22, 0xDA, hi)
    c.fill(3, 22, 78, 22, 0xC4, fr)
    c.fill(3, 22, 12, 22, 0xC4, hi)
    c.put(79, 22, 0xBF, fr)
    c.put(2, 23, 0xC0, fr)
    c.put(79, 23, 0xD9, fr)
    c.colored(3, 23, [("\xc4\xc4\xc4\xc4", fr), ("\xf9\xf9\xf9\xf9", dots), ("\xc4\xc4\xc4", fr),
                      ("\xb4 ", fr)])
    c.colored(17, 23, [("Morvane", LIGHTMAGENTA), (":", MAGENTA), (" Issue ", LIGHTGRAY),
                       ("#01", WHITE)])
    c.put(36, 23, 0xFE, DARKGRAY)
    c.colored(38, 23, [("ESC", WHITE), (" to ", LIGHTGRAY), ("Quit", LIGHTCYAN)])
    c.put(50, 23, 0xFE, DARKGRAY)
    c.colored(52, 23, [("UP", WHITE), ("/", DARKGRAY), ("DOWN", WHITE), (" ", LIGHTGRAY),
                       ("Scrolls", LIGHTCYAN)])
    c.colored(67, 23, [(" \xc3", fr), ("\xc4\xc4\xc4", fr), ("\xf9\xf9\xf9\xf9", dots),
                       ("\xc4\xc4\xc4", fr)])
    c.fill(73, 23, 78, 23, 0xC4, fr)
    c.fill(70, 23, 73, 23, 0xF9, dots)
    return c


def menu_backdrop():
    c = Canvas(25)
    # Top rule with the name in columns 46-57.
    c.fill(1, 1, 80, 1, 0xC4, DARKGRAY)
    c.fill(1, 1, 10, 1, 0xC4, MAGENTA)
    c.fill(64, 1, 80, 1, 0xC4, MAGENTA)
    c.colored(46, 1, [("[", DARKGRAY), ("Morvane", LIGHTMAGENTA), (" #1", LIGHTGRAY), ("]", DARKGRAY)])

    # MORVANE in grey stone on a magenta extrusion, standing on a floor
    # that mirrors it in magenta scan lines.
    on, w, h = mask(fonts.BIG, "MORVANE", spacing=2)
    field = Pixels(80, 46)
    ox, oy = (80 - w - 1) // 2, 8
    # Behind it a honeycomb in magenta and dark grey, thinning out.
    for (x, y), (d, cell) in hex_edges(80, 38, 8.0, 4.0, 1.0).items():
        r = ((x - 40) / 44.0) ** 2 + ((y - 14) / 15.0) ** 2
        if 3 <= y < oy + h + 3 and d < 0.7 and r < 1.3 and (r < 0.5 or (x * 5 + y * 3) % 7):
            field.set(x, y, MAGENTA if r < 0.55 else DARKGRAY)
    base = oy + h + 3

    def face(x, y):
        if y < 2:
            return WHITE
        if y < 10:
            return LIGHTGRAY
        return DARKGRAY
    halo(field, on, ox, oy, reach=1)
    halo(field, on, ox + 1, oy + 1, reach=1)
    for k in (1,):
        for (x, y) in on:
            field.set(ox + x + k, oy + y + k, MAGENTA)
    for (x, y) in on:
        field.set(ox + x, oy + y, face(x, y))
    # The floor line and the mirror image, fading with depth.
    for x in range(2, 78):
        field.set(x, base, DARKGRAY if x < 8 or x > 71 else MAGENTA)
    for (x, y) in on:
        my = base + 1 + (h - 1 - y)
        depth = my - base
        if depth % 2 == 1 and depth < 11:
            field.set(ox + x + 2, my, LIGHTMAGENTA if depth < 3 else MAGENTA if depth < 8 else DARKGRAY)
    for y in range(0, 46):
        for x in range(80):
            if field.get(x, y) is not None:
                c.put(1 + x, 2 + y // 2, " ", LIGHTGRAY)
    field.compose(c, 1, 2)

    c.fill(22, 20, 59, 22, " ", LIGHTGRAY)
    c.colored(24, 21, [("\xfe ", MAGENTA), ("the disk magazine of ", LIGHTGRAY), ("Apiary", LIGHTMAGENTA),
                       (" \xfe", MAGENTA)])
    c.colored(27, 22, [("issue one ", DARKGRAY), ("\x04", MAGENTA), (" spring 1996", DARKGRAY)])
    c.fill(1, 2, 12, 3, " ", LIGHTGRAY)
    c.colored(2, 2, [("\xfe", MAGENTA), (" mrv", LIGHTGRAY)])

    # Bottom rule with the credit in columns 7-17 and the ESC label.
    c.fill(1, 25, 80, 25, 0xC4, DARKGRAY)
    c.fill(1, 25, 4, 25, 0xC4, MAGENTA)
    c.colored(5, 25, [("\xb4", DARKGRAY), (" ", LIGHTGRAY)])
    c.colored(7, 25, [("ans", MAGENTA), (":", DARKGRAY), (" ", LIGHTGRAY), ("Cinder", LIGHTMAGENTA)])
    c.colored(18, 25, [(" ", LIGHTGRAY), ("\xc3", DARKGRAY)])
    c.colored(24, 25, [("\xb4", DARKGRAY), (" ", LIGHTGRAY)])
    c.colored(26, 25, [("Press", MAGENTA), (" ", LIGHTGRAY), ("ESC", LIGHTMAGENTA), (" ", LIGHTGRAY),
                       ("to", MAGENTA), (" ", LIGHTGRAY), ("QUIT", LIGHTMAGENTA)])
    c.colored(43, 25, [(" ", LIGHTGRAY), ("\xc3", DARKGRAY)])
    c.fill(70, 25, 80, 25, 0xC4, MAGENTA)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    save(os.path.join(OUT, "OPEN.ANS"), title_screen(), "Morvane title screen", "Cinder",
         "Apiary", exact_blanks=True)
    save(os.path.join(OUT, "READCODE.ANS"), reader_frame(), "Morvane article reader frame",
         "Cinder", "Apiary", exact_blanks=True)
    save(os.path.join(OUT, "MENU1.ANS"), menu_backdrop(), "Morvane menu backdrop", "Cinder",
         "Apiary", exact_blanks=True)


if __name__ == "__main__":
    main()
