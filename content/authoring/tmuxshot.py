"""A tmux pane as a PNG: what a terminal really shows, colours and glyphs.

    tmux capture-pane -e -p -t PANE > pane.txt
    python3 tmuxshot.py pane.txt OUT.png [FONT.psf.gz]

The SGR colours (16, 256 or 24-bit) are taken to the nearest VGA colour and
the glyphs back to code page 437 through the console font's own table, then
drawn as preview.py draws a .BIN. Authoring only.
"""

import gzip
import re
import struct
import sys

import preview


def unicode_table(path):
    d = gzip.open(path).read()
    n = 512 if d[2] & 1 else 256
    h = d[3]
    tab = d[4 + n * h:]
    m = {}
    g = i = 0
    while g < n and i + 1 < len(tab):
        v = struct.unpack("<H", tab[i:i + 2])[0]
        i += 2
        if v == 0xFFFF:
            g += 1
        elif v != 0xFFFE:
            m.setdefault(v, g)
    return m


def xterm256(n):
    if n < 16:
        return preview.PALETTE[[0, 4, 2, 6, 1, 5, 3, 7][n % 8] + (8 if n >= 8 else 0)]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    v = 8 + (n - 232) * 10
    return (v, v, v)


def nearest(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, preview.PALETTE[i])))


def parse(text, cols, rows, table):
    cells = bytearray()
    fg, bg, rev = 7, 0, False  # tmux carries the colours over line ends
    for line in text.split("\n")[:rows]:
        row = []
        for tok in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if tok.startswith("\x1b["):
                ps = [int(p) if p else 0 for p in tok[2:-1].split(";")]
                i = 0
                while i < len(ps):
                    p = ps[i]
                    if p == 0:
                        fg, bg, rev = 7, 0, False
                    elif p == 7:
                        rev = True
                    elif p == 27:
                        rev = False
                    elif 30 <= p <= 37:
                        fg = nearest(xterm256(p - 30))
                    elif 90 <= p <= 97:
                        fg = nearest(xterm256(p - 90 + 8))
                    elif 40 <= p <= 47:
                        bg = nearest(xterm256(p - 40))
                    elif 100 <= p <= 107:
                        bg = nearest(xterm256(p - 100 + 8))
                    elif p in (38, 48) and i + 1 < len(ps):
                        if ps[i + 1] == 2:
                            c = nearest(tuple(ps[i + 2:i + 5]))
                            i += 4
                        else:
                            c = nearest(xterm256(ps[i + 2]))
                            i += 2
                        if p == 38:
                            fg = c
                        else:
                            bg = c
                    elif p == 39:
                        fg = 7
                    elif p == 49:
                        bg = 0
                    i += 1
                continue
            f, b = (bg, fg) if rev else (fg, bg)
            row.append((table.get(ord(tok), ord("?")), f, b & 7))
        row = (row + [(32, 7, 0)] * cols)[:cols]
        for ch, f, b in row:
            cells += bytes([ch, f | (b << 4)])
    while len(cells) < cols * rows * 2:
        cells += b"\x20\x07"
    return bytes(cells)


def main():
    font = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/consolefonts/default8x16.psf.gz"
    text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    lines = text.split("\n")
    rows = len(lines)
    cells = parse(text, 80, rows, unicode_table(font))
    # preview draws 80 columns; a wider pane is cut to its first 80.
    preview.render_png(cells, rows, sys.argv[2], font)


if __name__ == "__main__":
    main()
