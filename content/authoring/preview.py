"""Looking at a screen as the reader leaves it.

    python3 preview.py png SCREEN.BIN OUT.png [FONT.psf.gz]
    python3 preview.py term SCREEN.BIN          (24-bit colour UTF-8, for tmux)

SCREEN.BIN comes from the build's mrv_ans2pic (the reader's own ANSI driver
played the art), 160 bytes a row. The PNG uses an 8x16 VGA-style console font
in code page 437 order (Debian's console-data has one) and the VGA palette.
Authoring only.
"""

import gzip
import struct
import sys
import zlib

PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437_char(b):
    if b < 32:
        return LOW[b] if b else " "
    if b == 127:
        return "⌂"
    return bytes([b]).decode("cp437")


def load_font(path):
    d = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if d[:2] == b"\x36\x04":
        h = d[3]
        return [d[4 + i * h: 4 + (i + 1) * h] for i in range(256)], 8, h
    if d[:4] == b"\x72\xb5\x4a\x86":
        hdr = struct.unpack("<8I", d[:32])
        off, n, size, h, w = hdr[2], hdr[4], hdr[5], hdr[6], hdr[7]
        return [d[off + i * size: off + (i + 1) * size] for i in range(256)], w, h
    raise SystemExit("unknown font format")


def png(path, w, h, rgb):
    raw = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(t, data):
        c = struct.pack(">I", len(data)) + t + data
        return c + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render_png(cells, rows, out, font_path):
    font, fw, fh = load_font(font_path)
    W, H = 80 * fw, rows * fh
    img = bytearray(W * H * 3)
    for y in range(rows):
        for x in range(80):
            ch, at = cells[(y * 80 + x) * 2], cells[(y * 80 + x) * 2 + 1]
            fg, bg = PALETTE[at & 15], PALETTE[(at >> 4) & 7]
            g = font[ch]
            for gy in range(fh):
                bits = g[gy]
                for gx in range(fw):
                    on = bits & (0x80 >> gx)
                    c = fg if on else bg
                    p = ((y * fh + gy) * W + x * fw + gx) * 3
                    img[p:p + 3] = bytes(c)
    png(out, W, H, bytes(img))


def render_term(cells, rows):
    out = []
    for y in range(rows):
        last = None
        line = []
        for x in range(80):
            ch, at = cells[(y * 80 + x) * 2], cells[(y * 80 + x) * 2 + 1]
            if at != last:
                f, b = PALETTE[at & 15], PALETTE[(at >> 4) & 7]
                line.append("\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm" % (f + b))
                last = at
            line.append(cp437_char(ch))
        out.append("".join(line) + "\x1b[0m")
    sys.stdout.write("\r\n".join(out))
    sys.stdout.flush()


def main():
    what, path = sys.argv[1], sys.argv[2]
    cells = open(path, "rb").read()
    rows = len(cells) // 160
    if what == "png":
        font = sys.argv[4] if len(sys.argv) > 4 else "/usr/share/consolefonts/default8x16.psf.gz"
        render_png(cells, rows, sys.argv[3], font)
    else:
        render_term(cells, rows)


if __name__ == "__main__":
    main()
