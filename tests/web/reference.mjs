// A second, plain drawing of VGA text, to hold the page's canvas against:
// the same cells through the console fonts in 9-dot cells (the ninth column
// the eighth again for C0h-DFh), the VGA's sixteen colours, the blink phase,
// the pointer's inverted cell and the hardware cursor.
import { join } from 'node:path';
import { loadVgaFonts } from '../../host/web/fonts.mjs';

const fontDir = process.env.MRV_CONSOLE_FONTS || '/usr/share/consolefonts';
const { font16, font8 } = loadVgaFonts(join(fontDir, 'default8x16.psf.gz'), join(fontDir, 'cp865-8x8.psf.gz'),
                                       join(fontDir, 'cp850-8x8.psf.gz'));

const vga = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
    [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// frame: { rows, cells, pointer: {col,row} | null, blinkOn, cursor: {x, y, shape} },
// cursorOn: whether the blinking cursor is in its visible phase.
export const WIDTH = 720, HEIGHT = 400;

export function drawReference(frame, cursorOn) {
    const out = new Uint8Array(WIDTH * HEIGHT * 4);
    const h = HEIGHT / frame.rows;
    const font = h === 16 ? font16 : font8;
    const put = (x, y, rgb) => out.set([...rgb, 255], (y * WIDTH + x) * 4);
    for (let row = 0; row < frame.rows; ++row) {
        for (let col = 0; col < 80; ++col) {
            const cell = frame.cells[row * 80 + col];
            let attr = cell >> 8;
            if (frame.pointer && frame.pointer.col === col && frame.pointer.row === row) attr ^= 0x77;
            const bg = vga[(attr >> 4) & 7];
            const fg = attr & 0x80 && !frame.blinkOn ? bg : vga[attr & 15];
            const ch = cell & 0xff, glyph = font[ch];
            const lineChar = ch >= 0xc0 && ch <= 0xdf;
            for (let line = 0; line < h; ++line) {
                for (let x = 0; x < 8; ++x) put(col * 9 + x, row * h + line, glyph[line] & (0x80 >> x) ? fg : bg);
                put(col * 9 + 8, row * h + line, lineChar && glyph[line] & 1 ? fg : bg);
            }
        }
    }
    const c = frame.cursor;
    if (cursorOn && c.shape !== 0) {
        const color = vga[(frame.cells[(c.y - 1) * 80 + c.x - 1] >> 8) & 15];
        const [first, last] = c.shape === 1 ? [0, h - 1] : h === 16 ? [13, 14] : [6, 7];
        for (let line = first; line <= last; ++line)
            for (let x = 0; x < 9; ++x) put((c.x - 1) * 9 + x, (c.y - 1) * h + line, color);
    }
    return out;
}

// Where two drawings differ: a count and the first few cells, for messages.
export function compare(actual, expected, rows) {
    const h = HEIGHT / rows;
    const cells = new Set();
    let pixels = 0;
    for (let i = 0; i < expected.length; i += 4) {
        if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) {
            ++pixels;
            const p = i / 4;
            cells.add(`(${Math.floor((p % WIDTH) / 9) + 1},${Math.floor(p / WIDTH / h) + 1})`);
        }
    }
    return { pixels, cells: [...cells].slice(0, 10) };
}
