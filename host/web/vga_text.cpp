#include "host/web/vga_text.h"

namespace vga {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// The pointer's masks in the text modes: keep the character, swap the
// colours (the DOS driver's default screen mask 77FFh, cursor mask 7700h).
constexpr uint8_t kPointerXor = 0x77;

} // namespace

const uint32_t kPalette[16] = {
    Rgb(0x00, 0x00, 0x00), Rgb(0x00, 0x00, 0xAA), Rgb(0x00, 0xAA, 0x00), Rgb(0x00, 0xAA, 0xAA),
    Rgb(0xAA, 0x00, 0x00), Rgb(0xAA, 0x00, 0xAA), Rgb(0xAA, 0x55, 0x00), Rgb(0xAA, 0xAA, 0xAA),
    Rgb(0x55, 0x55, 0x55), Rgb(0x55, 0x55, 0xFF), Rgb(0x55, 0xFF, 0x55), Rgb(0x55, 0xFF, 0xFF),
    Rgb(0xFF, 0x55, 0x55), Rgb(0xFF, 0x55, 0xFF), Rgb(0xFF, 0xFF, 0x55), Rgb(0xFF, 0xFF, 0xFF),
};

int CellHeight(const Frame& frame) {
    return frame.rows > 25 ? 8 : 16;
}

void DrawCells(const Frame& frame, uint32_t* pixels) {
    const int height = CellHeight(frame);
    const int rows = kHeight / height;
    const int pointer = frame.pointerShown ? frame.pointerRow * 80 + frame.pointerCol : -1;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 80; ++col) {
            const int i = row * 80 + col;
            const uint16_t cell = frame.cells[i];
            uint8_t attr = uint8_t(cell >> 8);
            if (i == pointer) attr ^= kPointerXor;
            const uint32_t bg = kPalette[(attr >> 4) & 7];
            const uint32_t fg = (attr & 0x80) && !frame.blinkOn ? bg : kPalette[attr & 15];
            const uint8_t* glyph = height == 16 ? kFont8x16[cell & 0xFF] : kFont8x8[cell & 0xFF];
            uint32_t* out = pixels + row * height * kWidth + col * kCellWidth;
            for (int line = 0; line < height; ++line, out += kWidth) {
                const uint8_t bits = glyph[line];
                for (int x = 0; x < kCellWidth; ++x)
                    out[x] = bits & (0x80 >> x) ? fg : bg;
            }
        }
    }
}

CursorBox Cursor(const Frame& frame) {
    CursorBox box;
    const int height = CellHeight(frame);
    if (frame.cursorShape == 0 || frame.cursorX < 1 || frame.cursorX > 80 || frame.cursorY < 1 ||
        frame.cursorY > kHeight / height)
        return box;
    // The BIOS's underline sits on the last two scanlines but one of the
    // 16-line cell, and on the last two of the 8-line cell.
    const int first = frame.cursorShape == 1 ? 0 : height == 16 ? 13 : 6;
    const int last = frame.cursorShape == 1 ? height - 1 : height == 16 ? 14 : 7;
    const uint16_t cell = frame.cells[(frame.cursorY - 1) * 80 + (frame.cursorX - 1)];
    box.visible = true;
    box.x = (frame.cursorX - 1) * kCellWidth;
    box.y = (frame.cursorY - 1) * height + first;
    box.width = kCellWidth;
    box.height = last - first + 1;
    box.color = kPalette[(cell >> 8) & 15];
    return box;
}

} // namespace vga
