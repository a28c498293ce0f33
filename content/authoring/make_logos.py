"""The seven logos of the Logos menu, one style each, all within 80x24 so
they play on the 80x25 screen with the bottom row left for the reader's
"PRESS A KEY" prompt. Each must fit its slot in MRV1.DAT."""

import math
import os

from ansikit import *
from art import *
import fonts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "logos")

ROWS = 24

# Room before the 0xFA that closes each logo's slot.
SLOTS = [19327, 2770, 7521, 3055, 1632, 3644, 1552]


def sig(c, x, y, runs):
    c.colored(x, y, runs)


def cells_from_mask(c, on, x0, y0, scale_x, cell_at):
    """Letters at cell size: pixel (x, y) becomes scale_x cells on row y0+y.
    cell_at(x, y, sub) gives (char, fg, bg) or None."""
    for (x, y) in on:
        for s in range(scale_x):
            v = cell_at(x, y, s)
            if v is not None:
                c.put(x0 + x * scale_x + s, y0 + y, *v)


# ------------------------------------------------------------ 1: Krait ---

def logo_krait():
    """Night over the hive: a full screen piece. Chrome letters against the
    night, a moon, a sky deepening into blue, hills, a skep and its bees."""
    c = Canvas(ROWS)
    px = Pixels(80, ROWS * 2)

    # Sky: black at the top, deepening into blue towards the hills, done with
    # the shade blocks so it reads as a gradient on sixteen colours.
    sky = {12: (LIGHT, BLUE, BLACK), 13: (MEDIUM, BLUE, BLACK), 14: (DARK, BLUE, BLACK)}
    for y in range(12, ROWS + 1):
        for x in range(1, 81):
            c.put(x, y, *sky.get(y, (SPACE, LIGHTGRAY, BLUE)))
    for x in range(1, 81, 1):
        if (x * 11) % 7 < 3:
            c.put(x, 11, LIGHT, BLUE)
    # Stars, fewer towards the horizon.
    for i in range(40):
        x = (i * 37 + 11) % 80 + 1
        y = (i * 17 + 3) % 11 + 1
        if y > 9 and i % 2:
            continue
        c.put(x, y, [0xF9, ord("."), ord("*"), ord(".")][i % 4],
              [DARKGRAY, LIGHTGRAY, WHITE, DARKGRAY][(i * 3) % 4])

    # The moon, top right, with its craters.
    mx, my, r = 71, 6, 5.5
    for y in range(0, 13):
        for x in range(62, 80):
            d = math.hypot(x - mx, y - my)
            if d <= r:
                col = WHITE if d < r - 1.5 or (x < mx and y < my) else LIGHTGRAY
                if math.hypot(x - 73, y - 5) < 1.5 or math.hypot(x - 69, y - 8) < 1.1:
                    col = LIGHTGRAY if col == WHITE else DARKGRAY
                px.set(x, y, col)

    # Hills: a far ridge in green, a near one in light green with a rim.
    ridge = {}
    for x in range(80):
        far = 33 + 2.5 * math.sin(x / 9.0) + 1.5 * math.sin(x / 3.7)
        near = 38 + 3 * math.sin(x / 13.0 + 2) + math.sin(x / 4.1)
        ridge[x] = int(near)
        for y in range(int(far), ROWS * 2):
            px.set(x, y, GREEN)
        for y in range(int(near), ROWS * 2):
            px.set(x, y, LIGHTGREEN if y == int(near) else GREEN)

    # The skep: a domed straw hive, bands of yellow and brown, a dark door.
    sx, sy = 13, 29
    for y in range(0, 16):
        half = 9 * math.sqrt(max(0.0, 1 - ((15 - y) / 16.0) ** 2))
        for x in range(int(sx - half), int(sx + half) + 1):
            col = YELLOW if (y // 2) % 2 == 0 else BROWN
            if x == int(sx - half) and col == YELLOW:
                col = BROWN
            if y >= 10 and abs(x - sx) <= 1:
                col = BLACK
            px.set(x, sy + y, col)
    for x in range(sx - 11, sx + 12):
        px.set(x, sy + 16, BROWN)

    # Letters: chrome with the horizon line through the middle, a blue
    # extrusion and a black rim.
    on, w, h = mask(fonts.BIG, "MORVANE", spacing=2)
    ox, oy = (80 - w - 2) // 2, 12
    chrome = [WHITE, WHITE, LIGHTCYAN, LIGHTCYAN, LIGHTCYAN, CYAN, BLUE, LIGHTBLUE, LIGHTBLUE,
              LIGHTBLUE, LIGHTCYAN, CYAN]
    halo(px, on, ox, oy, reach=1)
    halo(px, on, ox + 2, oy + 2, reach=1)
    for k, col in ((2, BLUE), (1, BLUE)):
        for (x, y) in on:
            px.set(ox + x + k, oy + y + k, col)
    for (x, y) in on:
        px.set(ox + x, oy + y, chrome[y])

    # The bees coming home to the skep.
    b = bee_pixels()
    for bx, by in ((30, 30),):
        for y in range(b.h):
            for x in range(b.w):
                if b.get(x, y) is not None:
                    px.set(bx + x, by + y, b.get(x, y))
    for bx, by in ((50, 33), (58, 36), (46, 38)):
        px.set(bx, by, YELLOW)
        px.set(bx + 1, by, BROWN)
        px.set(bx + 2, by, YELLOW)
        px.set(bx + 1, by - 1, WHITE)
    px.compose(c, 1, 1)

    # Grass: texture on the near hill.
    for x in range(1, 81):
        for y in range(ridge[x - 1] // 2 + 2, ROWS + 1):
            ch, fg, bg = c.get(x, y)
            if (ch, bg) == (SPACE, GREEN) and (x * 5 + y * 3) % 7 == 0:
                c.put(x, y, LIGHT, LIGHTGREEN, GREEN)
    # The flight path of the first bee.
    for i, (x, y) in enumerate(((48, 15), (52, 16), (56, 17), (60, 17), (64, 16))):
        c.put(x, y, 0xF9, YELLOW if i % 2 else WHITE, c.get(x, y)[2])

    c.fill(2, 2, 34, 4, SPACE, LIGHTGRAY)
    c.colored(3, 3, [("\xfe ", BLUE), ("issue one", LIGHTCYAN), (" \xfe ", BLUE), ("spring 1996", LIGHTBLUE)])
    c.colored(3, 4, [("the disk magazine of ", DARKGRAY), ("apiary", CYAN)])
    sig(c, 61, 24, [("krt", WHITE, GREEN), ("/", LIGHTGREEN, GREEN), ("opal", LIGHTGRAY, GREEN),
                   (" for apiary", LIGHTGREEN, GREEN)])
    return c


# ------------------------------------------------------------ 2: Orrin ---

def logo_orrin():
    """APIARY in heavy block letters, light blue with a white cap, throwing a
    drop shadow of shade blocks down and to the right."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.BIG, "APIARY", spacing=3)
    x0, y0 = (80 - w - 3) // 2 + 1, 8
    ramp = [WHITE, WHITE, LIGHTCYAN, LIGHTBLUE, LIGHTBLUE, LIGHTBLUE, LIGHTBLUE, LIGHTBLUE,
            LIGHTBLUE, BLUE, BLUE, BLUE]
    px = Pixels(w, h)
    for (x, y) in on:
        px.set(x, y, ramp[y])
    px.compose(c, x0, y0)
    # The shadow: every cell of the letters again, two right and one down,
    # wherever the letters leave the cell empty.
    letter_cells = {(x0 + x, y0 + y // 2) for (x, y) in on}
    for (x, y) in sorted(letter_cells):
        sx, sy = x + 2, y + 1
        if (sx, sy) not in letter_cells:
            c.put(sx, sy, MEDIUM, DARKGRAY)
    # Rules above and below, brighter in the middle.
    for y, ch in ((y0 - 2, LOWER), (y0 + 8, UPPER)):
        for x in range(x0 - 3, x0 + w + 5):
            d = abs(x - 40)
            c.put(x, y, ch, WHITE if d < 4 else LIGHTBLUE if d < 16 else BLUE)
    c.colored(x0, y0 + 9, [("the ", DARKGRAY), ("hive", LIGHTBLUE), (" that ", DARKGRAY),
                           ("buzzes", LIGHTCYAN)])
    c.colored(x0 + w - 4, y0 + 9, [("orr", LIGHTBLUE), ("!", WHITE), ("vv", BLUE)])
    return c


# ----------------------------------------------------------- 3: Cinder ---

FIRE = [(FULL, WHITE, BLACK), (DARK, WHITE, BROWN), (FULL, YELLOW, BLACK), (DARK, YELLOW, RED),
        (MEDIUM, YELLOW, RED), (LIGHT, YELLOW, RED), (FULL, LIGHTRED, BLACK),
        (DARK, LIGHTRED, RED), (MEDIUM, LIGHTRED, RED), (LIGHT, LIGHTRED, RED),
        (SPACE, LIGHTGRAY, RED), (MEDIUM, RED, BLACK)]


def logo_cinder():
    """MORVANE in tall shaded letters, burning from white through yellow to
    red with the three shade blocks, flames licking up from the tops."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.BIG, "MORVANE", spacing=2)
    x0, y0 = (80 - w) // 2 + 1, 6
    # The shading runs down each letter; the left edge of every stroke is a
    # shade lighter, as if lit from that side.
    for (x, y) in on:
        k = y
        if (x - 1, y) not in on and k > 0:
            k -= 1
        c.put(x0 + x, y0 + y, *FIRE[k])
    # Flames over the tops of the letters.
    for (x, y) in on:
        if y == 0 or (x, y - 1) in on:
            continue
        hgt = (x * 5 + 3) % 4
        for k in range(1, hgt + 1):
            cx, cy = x0 + x, y0 + y - k
            if c.get(cx, cy)[0] == SPACE:
                c.put(cx, cy, [LOWER, LIGHT, LIGHT, LIGHT][k - 1] if k > 1 else LOWER,
                      [YELLOW, LIGHTRED, RED, RED][k - 1])
    # Embers below.
    for i in range(22):
        x = x0 + (i * 29) % w
        y = y0 + h + 1 + (i * 7) % 3
        c.put(x, y, [0xF9, ord("."), 0xF9][i % 3], [RED, BROWN, LIGHTRED][i % 3])
    # A scorched rule and the tag.
    c.fill(x0, y0 + h + 4, x0 + w - 1, y0 + h + 4, UPPER, RED)
    c.fill(x0 + 20, y0 + h + 4, x0 + w - 21, y0 + h + 4, UPPER, LIGHTRED)
    c.colored(x0, y0 + h + 5, [("issue one", YELLOW), (" \xfe ", RED), ("spring 1996", BROWN)])
    c.colored(x0 + w - 7, y0 + h + 5, [("cin", LIGHTRED), ("/", RED), ("apy", YELLOW)])
    return c


# --------------------------------------------------------- 4: Thessaly ---

def logo_thessaly():
    """APIARY in smooth half block letters, a green gradient from white at
    the top to dark green at the foot, with a gradient bar beneath."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.BIG, "APIARY", spacing=3)
    px = Pixels(w, h)
    # Two pixels to a cell: where a bright colour meets a dark one the half
    # blocks lay them in alternate pixel rows, a dither for free.
    ramp = [WHITE, WHITE, YELLOW, YELLOW, LIGHTGREEN, LIGHTGREEN, LIGHTGREEN, GREEN, LIGHTGREEN,
            GREEN, GREEN, GREEN]
    for (x, y) in on:
        px.set(x, y, ramp[y])
    x0, y0 = (80 - w) // 2 + 1, 8
    px.compose(c, x0, y0)
    # The bar: shades stepping out from the middle.
    mid = 40
    for x in range(x0 - 2, x0 + w + 2):
        d = abs(x - mid)
        if d < 8:
            cell = (FULL, LIGHTGREEN)
        elif d < 14:
            cell = (DARK, LIGHTGREEN, GREEN)
        elif d < 20:
            cell = (MEDIUM, LIGHTGREEN, GREEN)
        elif d < 26:
            cell = (LIGHT, LIGHTGREEN, GREEN)
        elif d < 31:
            cell = (DARK, GREEN, BLACK)
        else:
            cell = (LIGHT, GREEN, BLACK)
        c.put(x, y0 + 7, *cell)
    c.colored(x0, y0 + 9, [("sable", DARKGRAY), ("wire", GREEN), (" greets the hive", DARKGRAY)])
    c.colored(x0 + w - 6, y0 + 9, [("ths", LIGHTGREEN), ("/", GREEN), ("sw", WHITE)])
    return c


# ------------------------------------------------------------ 5: Noxel ---

def logo_noxel():
    """MRV in outlined letters, a cyan line lit on the top left round a deep
    blue inside."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.BIG, "MRV", spacing=3)
    px = Pixels(w + 2, h + 2)
    for (x, y) in on:
        for ox in (-1, 0, 1):
            for oy in (-1, 0, 1):
                if (x + ox, y + oy) not in on:
                    lit = ox <= 0 and oy <= 0
                    px.set(x + ox + 1, y + oy + 1, LIGHTCYAN if lit else CYAN)
    # Inside, a deep blue that lightens towards the top.
    for (x, y) in on:
        px.set(x + 1, y + 1, CYAN if y < 2 else BLUE)
    x0, y0 = (80 - w) // 2, 7
    px.compose(c, x0, y0)
    c.colored(x0 - 1, y0 + 8, [("\xc4" * 4, CYAN), (" m o r v a n e ", LIGHTCYAN), ("\xc4" * 4, CYAN)])
    c.colored(x0 + 6, y0 + 9, [("nox", WHITE), ("\xfe", CYAN), ("glim", LIGHTCYAN)])
    return c


# ------------------------------------------------------------- 6: Lumo ---

def logo_lumo():
    """MORVANE with a gradient running across it on a slant, magenta through
    red into yellow and white."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.BIG, "MORVANE", spacing=2)
    # The bands run on a slant, one step per text row, so the two pixels of
    # a cell always share their colour. A blue shadow lies behind.
    stops = [MAGENTA, LIGHTMAGENTA, LIGHTRED, YELLOW, WHITE]
    span = w + h * 2
    px = Pixels(w + 1, h + 1)
    for (x, y) in on:
        px.set(x + 1, y + 1, BLUE)
    for (x, y) in on:
        t = (x + (h - (y // 2) * 2) * 2) / span
        px.set(x, y, stops[min(int(t * len(stops)), len(stops) - 1)])
    x0, y0 = (80 - w) // 2 + 1, 8
    px.compose(c, x0, y0)
    # Sparks trailing off the right.
    for i, x in enumerate(range(x0 + w + 1, 80)):
        c.put(x, y0 + 2 + (i % 3), 0xF9, [YELLOW, WHITE, LIGHTRED][i % 3])
    c.colored(x0, y0 + 7, [("\xdf" * 12, MAGENTA), ("\xdf" * 12, LIGHTMAGENTA), ("\xdf" * 12, LIGHTRED),
                           ("\xdf" * 12, YELLOW), ("\xdf" * (w - 48), WHITE)])
    c.colored(x0, y0 + 8, [("fernhaze ", MAGENTA), ("\xfe ", LIGHTRED), ("lumo", YELLOW)])
    return c


# ------------------------------------------------------- 7: Wintermoth ---

def logo_wintermoth():
    """MORVANE in frost: small letters in half blocks, white fading to grey,
    icicles hanging from their feet, a few flakes falling."""
    c = Canvas(ROWS)
    on, w, h = mask(fonts.SMALL, "MORVANE", spacing=2)
    px = Pixels(w + 2, h + 6)
    ramp = [WHITE, WHITE, WHITE, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY]
    for (x, y) in on:
        px.set(x, y, ramp[y])
    # Icicles under the letters' feet.
    for (x, y) in on:
        if y == h - 1 and (x * 3) % 4 == 0:
            for k in range(1, 2 + (x % 3)):
                px.set(x, y + k, LIGHTCYAN if k == 1 else CYAN)
    x0, y0 = (80 - w) // 2, 9
    px.compose(c, x0, y0)
    for i in range(14):
        x = x0 - 8 + (i * 23) % (w + 16)
        y = 4 + (i * 5) % 12
        if c.get(x, y)[0] == SPACE:
            c.put(x, y, [ord("*"), 0xF9, ord(".")][i % 3], [WHITE, LIGHTGRAY, DARKGRAY][i % 3])
    c.colored(x0 + w - 9, y0 + 6, [("winter", DARKGRAY), ("moth", LIGHTGRAY)])
    return c


PIECES = [
    ("logo1_krait.ans", logo_krait, "Morvane night over the hive", "Krait", "Opal"),
    ("logo2_orrin.ans", logo_orrin, "Apiary block letters", "Orrin", "Velvet Vault"),
    ("logo3_cinder.ans", logo_cinder, "Morvane burning", "Cinder", "Apiary"),
    ("logo4_thessaly.ans", logo_thessaly, "Apiary in green", "Thessaly", "Sable Wire"),
    ("logo5_noxel.ans", logo_noxel, "MRV outline", "Noxel", "Glim"),
    ("logo6_lumo.ans", logo_lumo, "Morvane across the spectrum", "Lumo", "Fernhaze"),
    ("logo7_wintermoth.ans", logo_wintermoth, "Morvane in frost", "Wintermoth", ""),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for (name, fn, title, author, group), limit in zip(PIECES, SLOTS):
        save(os.path.join(OUT, name), fn(), title, author, group, limit=limit, rows=ROWS)


if __name__ == "__main__":
    main()
