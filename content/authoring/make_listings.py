"""The Site Listing and the Member Listing of the Information menu.

Both slots are small (1,273 and 1,320 bytes before their 0xFA), so the
colours come in long runs and the blanks are stepped over.
"""

import os

from ansikit import *
from art import mask
import fonts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "listings")

SITES = [
    ("The Honeycomb", "Mothball", "(413) 555-0142", "3", "28.8k", "World HQ"),
    ("Drone Bay", "Sorrel", "(602) 555-0177", "2", "28.8k", "West Coast HQ"),
    ("Wax & Wane", "Tinfoil", "(207) 555-0119", "1", "14.4k", "Member Board"),
    ("Nectar Point", "Wasp", "(318) 555-0163", "2", "16.8k", "Distribution"),
    ("The Glass Orchard", "Velleity", "(541) 555-0108", "1", "14.4k", "Distribution"),
    ("Low Frequency", "Gorse", "(719) 555-0135", "4", "28.8k", "Distribution"),
]

MEMBERS = [
    ("Quillon", "founder, editor", "Port Whitlow"),
    ("Halfspin", "code: the reader", "Port Whitlow"),
    ("Tinfoil", "writing, news", "Port Whitlow"),
    ("Cinder", "ansi", "Greyhaven"),
    ("Pyrites", "vga graphics", "Greyhaven"),
    ("Paragon", "vga (also opal, rue)", "Ostry Valley"),
    ("Bramblewick", "music", "Ostry Valley"),
    ("Mothball", "sysop, world hq", "Lantern Bay"),
    ("Nettle", "trial ansi", "Lantern Bay"),
    ("Sorrel", "sysop, courier", "Calder Reach"),
    ("Wasp", "courier", "Calder Reach"),
]


def heading(c, word, y, face, foot, tag):
    on, w, h = mask(fonts.SMALL, word, spacing=1)
    px = Pixels(w, h + 1)
    for (x, yy) in on:
        px.set(x, yy, face if yy < 4 else foot)
    px.compose(c, 3, y)
    c.colored(w + 6, y + 2, tag)
    return w


def site_listing():
    c = Canvas(24)
    heading(c, "SITES", 2, YELLOW, BROWN,
            [("apiary ", BROWN), ("\xfe", DARKGRAY), (" morvane issue one", LIGHTGRAY)])
    c.fill(2, 7, 78, 7, 0xC4, BROWN)
    c.colored(3, 8, [("board              sysop      number          nodes speed  status", DARKGRAY)])
    for i, (board, sysop, number, nodes, speed, status) in enumerate(SITES):
        y = 10 + i * 2
        c.colored(3, y, [(board.ljust(19), YELLOW if i == 0 else WHITE), (sysop.ljust(11), LIGHTGRAY),
                         (number.ljust(17), BROWN), (nodes.ljust(5), LIGHTGRAY),
                         (speed.ljust(7), LIGHTGRAY), (status, YELLOW if i < 2 else BROWN)])
    c.fill(2, 22, 78, 22, 0xC4, BROWN)
    c.colored(3, 23, [("new boards call ", DARKGRAY), ("The Honeycomb", YELLOW),
                      (" and leave Mothball a note", DARKGRAY)])
    return c


def member_listing():
    c = Canvas(24)
    heading(c, "MEMBERS", 1, LIGHTMAGENTA, MAGENTA,
            [("the hive ", MAGENTA), ("\xfe", DARKGRAY), (" spring 1996", LIGHTGRAY)])
    c.fill(2, 6, 78, 6, 0xC4, MAGENTA)
    c.colored(3, 7, [("handle       does                   from", DARKGRAY)])
    for i, (handle, role, place) in enumerate(MEMBERS):
        y = 9 + i
        c.colored(3, y, [(handle.ljust(13), WHITE if i == 0 else LIGHTMAGENTA),
                         (role.ljust(23), LIGHTGRAY), (place, MAGENTA)])
    c.fill(2, 21, 78, 21, 0xC4, MAGENTA)
    c.colored(3, 22, [("want in? ", LIGHTGRAY), ("coders and writers wanted", DARKGRAY)])
    c.colored(3, 23, [("leave Quillon mail on ", DARKGRAY), ("The Honeycomb", LIGHTMAGENTA),
                      (" (413) 555-0142", MAGENTA)])
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    save(os.path.join(OUT, "sites.ans"), site_listing(), "Apiary site listing", "Quillon",
         "Apiary", limit=1273, rows=24)
    save(os.path.join(OUT, "members.ans"), member_listing(), "Apiary member listing", "Quillon",
         "Apiary", limit=1320, rows=24)


if __name__ == "__main__":
    main()
