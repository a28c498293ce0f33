"""Shared pieces of the magazine's look: words as pixel masks, the
honeycomb, the black rim round letters, the bee."""

from ansikit import *
import fonts


def mask(font, word, spacing=1):
    """The word's set pixels as a set of (x, y), with its size."""
    rows = text_bitmap(font, word, spacing)
    on = {(x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c == "#"}
    return on, len(rows[0]), len(rows)


def hex_edges(w, h, size, ox=0.0, oy=0.0):
    """For each pixel of a w x h field, how near it lies to the edge of a
    honeycomb cell (0 on an edge), and the cell it belongs to."""
    import math
    dx = size
    dy = size * math.sqrt(3) / 2
    out = {}
    for y in range(h):
        for x in range(w):
            best = []
            j0 = int((y - oy) / dy)
            for j in range(j0 - 1, j0 + 3):
                for i in range(int((x - ox) / dx) - 1, int((x - ox) / dx) + 3):
                    cx = ox + i * dx + (j % 2) * dx / 2
                    cy = oy + j * dy
                    best.append(((x - cx) ** 2 + (y - cy) ** 2, (i, j)))
            best.sort()
            d1, d2 = math.sqrt(best[0][0]), math.sqrt(best[1][0])
            out[(x, y)] = (d2 - d1, best[0][1])
    return out


def halo(px, on, ox, oy, colour=BLACK, reach=1):
    """Black round the letters, so they stand free of what is behind them."""
    for (x, y) in on:
        for a in range(-reach, reach + 1):
            for b in range(-reach, reach + 1):
                px.set(ox + x + a, oy + y + b, colour)


BEE_ART = [
    "......ww..ww....",
    ".....w..ww..w...",
    ".....w..ww..w...",
    "......wwwwww....",
    "..hhyykkyykk....",
    ".hehyykkyykkyy..",
    ".hhhyykkyykkyyd.",
    "..hhyykkyykkyy..",
    "....yykkyykk....",
    "................",
]


def bee_pixels():
    colours = {"w": WHITE, "h": DARKGRAY, "e": WHITE, "y": YELLOW, "k": BROWN, "d": DARKGRAY}
    px = Pixels(len(BEE_ART[0]), len(BEE_ART))
    for y, r in enumerate(BEE_ART):
        for x, c in enumerate(r):
            if c in colours:
                px.set(x, y, colours[c])
    return px
