"""A small kit for drawing the magazine's ANSI art in code.

Authoring only: the build never runs this. Each make_*.py script draws one
piece on a Canvas of cells and saves it as code page 437 bytes with ANSI
escapes and a SAUCE record; the .ANS files it writes are the sources the build
uses and any ANSI editor can open.

The encoder writes what the DOS ANSI driver understands and nothing more:
ESC[...m with 0, 1, 30-37 and 40-47, ESC[nC to step over black, CR LF, and
ESC[?7l/h around a bottom-right cell. It looks for the shortest byte string
that draws the cells, because the content file's slots are small.
"""

import datetime

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY = range(8)
DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE = range(8, 16)

FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
SPACE = 0x20

# Bytes the reader must never get inside an entry or a picture: the two field
# terminators, and controls that DOS or the driver would act on.
FORBIDDEN = {0xFA, 0xFF, 0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B}

IBM_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class Canvas:
    def __init__(self, rows, width=80):
        self.rows = rows
        self.width = width
        self.cells = [[(SPACE, LIGHTGRAY, BLACK) for _ in range(width)] for _ in range(rows)]

    # 1-based positions, as on the DOS screen.
    def put(self, x, y, ch, fg, bg=BLACK):
        if 1 <= x <= self.width and 1 <= y <= self.rows:
            if isinstance(ch, str):
                ch = cp437(ch)
            assert 0 <= bg <= 7, "backgrounds are 0-7 (bit 7 blinks)"
            self.cells[y - 1][x - 1] = (ch, fg, bg)

    def get(self, x, y):
        return self.cells[y - 1][x - 1]

    def text(self, x, y, s, fg, bg=BLACK):
        for i, c in enumerate(s):
            self.put(x + i, y, c, fg, bg)

    def colored(self, x, y, runs):
        """runs: list of (text, fg[, bg])."""
        for r in runs:
            t, fg = r[0], r[1]
            bg = r[2] if len(r) > 2 else BLACK
            self.text(x, y, t, fg, bg)
            x += len(t)
        return x

    def fill(self, x1, y1, x2, y2, ch, fg, bg=BLACK):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, ch, fg, bg)

    def row_text(self, y, x1=1, x2=None):
        x2 = x2 or self.width
        return bytes(self.cells[y - 1][x - 1][0] for x in range(x1, x2 + 1))


def cp437(c):
    r"""A byte of code page 437: "\xNN" in the art's strings stands for byte
    NN itself; other characters above U+00FF are looked up by glyph."""
    if isinstance(c, int):
        return c
    if ord(c) < 256:
        return ord(c)
    b = c.encode("cp437")
    assert len(b) == 1, c
    return b[0]


# ---------------------------------------------------------------- pixels ---

class Pixels:
    """Square pixels two to a cell, top and bottom half, composed with the
    half blocks. None is transparent."""

    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.p = [[None] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y][x]
        return None

    def compose(self, canvas, cx, cy, under=BLACK):
        """Puts the pixels on the canvas with their top left at cell (cx, cy).
        Cells with no pixel set are left alone. Returns the cells where two
        bright colours met and one had to give way."""
        conflicts = 0
        for ty in range(0, self.h, 2):
            for x in range(self.w):
                up = self.get(x, ty)
                lo = self.get(x, ty + 1)
                if up is None and lo is None:
                    continue
                if up is None:
                    up = under_colour(canvas, cx + x, cy + ty // 2, True, under)
                if lo is None:
                    lo = under_colour(canvas, cx + x, cy + ty // 2, False, under)
                cell, bad = half_cell(up, lo)
                conflicts += bad
                canvas.put(cx + x, cy + ty // 2, *cell)
        return conflicts


def under_colour(canvas, x, y, top, default):
    if not (1 <= x <= canvas.width and 1 <= y <= canvas.rows):
        return default
    ch, fg, bg = canvas.get(x, y)
    if ch in (SPACE, 0):
        return bg
    if ch == FULL:
        return fg
    if ch == UPPER:
        return fg if top else bg
    if ch == LOWER:
        return bg if top else fg
    return default


def half_cell(up, lo):
    """The cell that shows colour `up` over colour `lo`."""
    if up == lo:
        return (FULL, up, BLACK) if up >= 8 else (SPACE, LIGHTGRAY, up), 0
    if lo < 8:
        return (UPPER, up, lo), 0
    if up < 8:
        return (LOWER, lo, up), 0
    # Two bright colours: the background can only hold the dark half.
    return (UPPER, up, lo - 8), 1


# ----------------------------------------------------------------- fonts ---

def glyphs(src):
    """Parses a font drawn as text: each glyph starts with a line ':X' and its
    rows follow, '#' for a set pixel."""
    font = {}
    name = None
    for line in src.splitlines():
        if line.startswith(":"):
            name = line[1:2]
            font[name] = []
        elif name is not None:
            font[name].append(line.rstrip())
    out = {}
    for k, rows in font.items():
        while rows and rows[-1] == "":
            rows.pop()
        w = max(len(r) for r in rows)
        out[k] = [r.ljust(w) for r in rows]
    return out


def text_bitmap(font, s, spacing=1):
    """The pixels of a word in a glyph font: a list of strings."""
    h = max(len(g) for g in font.values())
    rows = [""] * h
    for i, c in enumerate(s):
        g = font[c] if c != " " else [" " * 4] * h
        for r in range(h):
            line = g[r] if r < len(g) else " " * len(g[0])
            rows[r] += line + (" " * spacing if i < len(s) - 1 else "")
    return rows


# --------------------------------------------------------------- encoder ---

def attr_of(fg, bg):
    return (bg << 4) | fg


def transition(a, b):
    """The shortest SGR sequence that turns attribute a into b, as the DOS
    driver reads it: '0' resets to 0x07, '1' sets the intensity bit, 30-37 and
    40-47 set the colours and keep everything else."""
    if a == b:
        return b""
    fa, ba, fb, bb = a & 15, a >> 4, b & 15, b >> 4
    # From 0x07 after a reset.
    reset = ["0"]
    if fb & 8:
        reset.append("1")
    if (fb & 7) != 7:
        reset.append("3%d" % IBM_TO_ANSI[fb & 7])
    if bb != 0:
        reset.append("4%d" % IBM_TO_ANSI[bb])
    best = reset
    if not (fa & 8 and not fb & 8):
        inc = []
        if fb & 8 and not fa & 8:
            inc.append("1")
        if (fa & 7) != (fb & 7):
            inc.append("3%d" % IBM_TO_ANSI[fb & 7])
        if ba != bb:
            inc.append("4%d" % IBM_TO_ANSI[bb])
        if len(";".join(inc)) <= len(";".join(reset)):
            best = inc
    return b"\x1b[" + ";".join(best).encode() + b"m"


_TRANS = [[transition(a, b) for b in range(128)] for a in range(128)]
_TLEN = [[len(t) for t in row] for row in _TRANS]

ANY_FG = range(16)
ANY_BG = range(8)


def variants(cell):
    """Every (char, attr) that looks the same as the cell."""
    ch, fg, bg = cell
    if ch in (SPACE, 0, 0xFF) or (fg == bg and ch not in (FULL,)):
        solid = bg
        ch = SPACE
    elif ch == FULL:
        solid = fg
    else:
        solid = None
    if solid is not None:
        v = [(FULL, attr_of(solid, b)) for b in ANY_BG]
        if solid < 8:
            v += [(SPACE, attr_of(f, solid)) for f in ANY_FG]
        return v
    v = [(ch, attr_of(fg, bg))]
    swap = {UPPER: LOWER, LOWER: UPPER, LEFT: RIGHT, RIGHT: LEFT}
    if ch in swap and fg < 8:
        v.append((swap[ch], attr_of(bg, fg)))
    return v


def solid_colour(cell):
    """The one colour a cell shows all over, or None."""
    ch, fg, bg = cell
    if ch == FULL:
        return fg
    if ch in (SPACE, 0, 0xFF) or fg == bg:
        return bg
    return None


def is_blank(cell, exact):
    if exact:
        return cell == (SPACE, LIGHTGRAY, BLACK)
    return solid_colour(cell) == BLACK


def encode(canvas, exact_blanks=False, start=b"\x1b[0m", screen_rows=25):
    """The shortest ANSI byte string found for the canvas, starting from a
    cleared screen with the cursor home and attribute 0x07.

    exact_blanks: blank cells must stay light grey spaces (the built-in
    pictures); otherwise any black space will do.
    """
    rows = canvas.rows
    last_row = rows
    while last_row > 0 and all(is_blank(c, exact_blanks) for c in canvas.cells[last_row - 1]):
        last_row -= 1
    # Each layer maps an attribute to (cost, attribute before, bytes written).
    layers = [{0x07: (0, None, b"")}]

    def step(options):
        # options: list of (target attr or None for "unchanged", bytes).
        prev = layers[-1]
        new = {}
        for a, (c, _, _) in prev.items():
            for b, data in options:
                if b is None:
                    cost, out, t = c + len(data), data, a
                else:
                    cost, out, t = c + _TLEN[a][b] + len(data), _TRANS[a][b] + data, b
                if t not in new or cost < new[t][0]:
                    new[t] = (cost, a, out)
        layers.append(prune(new))

    for y in range(1, last_row + 1):
        row = canvas.cells[y - 1]
        last = canvas.width
        while last > 0 and is_blank(row[last - 1], exact_blanks):
            last -= 1
        i = 0
        while i < last:
            if is_blank(row[i], exact_blanks):
                j = i
                while j < last and is_blank(row[j], exact_blanks):
                    j += 1
                n = j - i
                skip = b"\x1b[%dC" % n if n > 1 else b"\x1b[C"
                targets = [0x07] if exact_blanks else range(16)
                step([(None, skip)] + [(b, b" " * n) for b in targets])
                i = j
                continue
            opts = []
            for ch, b in variants(row[i]):
                assert ch not in FORBIDDEN, "cell %d,%d holds byte 0x%02X" % (i + 1, y, ch)
                opts.append((b, bytes([ch])))
            if last == canvas.width and i == last - 1 and y == screen_rows:
                # The bottom-right cell would scroll the screen: wrap goes
                # off for it.
                opts = [(b, b"\x1b[?7l" + d + b"\x1b[?7h") for b, d in opts]
            step(opts)
            i += 1
        # The driver wraps at once after column 80: a full row needs no CR LF.
        if last < canvas.width and y < last_row:
            step([(None, b"\r\n")])
    # Walk back from the cheapest end.
    a = min(layers[-1], key=lambda k: layers[-1][k][0])
    out = []
    for layer in reversed(layers[1:]):
        c, prev, data = layer[a]
        out.append(data)
        a = prev
    return start + b"".join(reversed(out))


def prune(dp, keep=24):
    # The cheapest few attributes are all that ever win.
    items = sorted(dp.items(), key=lambda kv: kv[1][0])[:keep]
    return dict(items)


# ----------------------------------------------------------------- SAUCE ---

def sauce(title, author, group, rows, date="19960314", size=0, flags=0x02, font="IBM VGA"):
    def field(s, n):
        b = s.encode("cp437")
        assert len(b) <= n
        return b + b" " * (n - len(b))
    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + date.encode()
    rec += size.to_bytes(4, "little") + bytes([1, 1])
    rec += (80).to_bytes(2, "little") + rows.to_bytes(2, "little") + bytes(4)
    rec += bytes([0, flags]) + font.encode().ljust(22, b"\0")
    assert len(rec) == 128
    return rec


def save(path, canvas, title, author, group, exact_blanks=False, screen_rows=25, rows=None,
         limit=None, start=b"\x1b[0m"):
    art = encode(canvas, exact_blanks=exact_blanks, start=start, screen_rows=screen_rows)
    bad = [b for b in art if b in (0xFA, 0xFF, 0x1A)]
    assert not bad, "%s: terminator bytes in the art" % path
    if limit is not None and len(art) > limit:
        raise SystemExit("%s: %d bytes, the slot holds %d" % (path, len(art), limit))
    data = art + b"\x1a" + sauce(title, author, group, rows or canvas.rows, size=len(art))
    with open(path, "wb") as f:
        f.write(data)
    print("%s: %d bytes of art%s" % (path, len(art), "" if limit is None else " of %d" % limit))
    return art
