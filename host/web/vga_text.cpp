/*
 * Turns a frame of character cells into canvas pixels, a cursor rectangle and plain text. Drawing
 * and cursor placement both take the cell height from the frame's row count, so they agree on
 * where a row lies. Nothing is kept between calls: the caller owns the pixel buffer, and rows
 * outside the requested range keep what they held.
 */
#include "host/web/vga_text.h"

#include "term/cp437.h"

#include <algorithm>

namespace vga {

namespace {

// Red sits in the lowest byte, so memory order is R, G, B, A on a little-endian machine; alpha is
// always opaque.
constexpr uint32_t Pixel(const pc::Rgb& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | 0xFF000000u;
}

} // namespace

const uint32_t kPalette[16] = {
    Pixel(pc::kVgaPalette[0]),  Pixel(pc::kVgaPalette[1]),  Pixel(pc::kVgaPalette[2]),
    Pixel(pc::kVgaPalette[3]),  Pixel(pc::kVgaPalette[4]),  Pixel(pc::kVgaPalette[5]),
    Pixel(pc::kVgaPalette[6]),  Pixel(pc::kVgaPalette[7]),  Pixel(pc::kVgaPalette[8]),
    Pixel(pc::kVgaPalette[9]),  Pixel(pc::kVgaPalette[10]), Pixel(pc::kVgaPalette[11]),
    Pixel(pc::kVgaPalette[12]), Pixel(pc::kVgaPalette[13]), Pixel(pc::kVgaPalette[14]),
    Pixel(pc::kVgaPalette[15]),
};

int CellHeight(const Frame& frame) {
    return frame.rows > 25 ? 8 : 16;
}

void DrawCells(const Frame& frame, uint32_t* pixels, int fromRow, int toRow) {
    const int height = CellHeight(frame);
    // The default toRow of 50 is cut to 25 when cells are 16 lines high.
    const int rows = std::min(toRow, kHeight / height);
    // -1 matches no cell index, so a hidden pointer alters no cell.
    const int pointer = frame.pointerShown ? frame.pointerRow * 80 + frame.pointerCol : -1;
    for (int row = std::max(0, fromRow); row < rows; ++row) {
        for (int col = 0; col < 80; ++col) {
            const int i = row * 80 + col;
            const pc::CellLook look = pc::LookOf(frame.cells[i], frame.blinkOn, i == pointer);
            const uint32_t fg = kPalette[look.fg], bg = kPalette[look.bg];
            const uint8_t* glyph = height == 16 ? kFont8x16[look.ch] : kFont8x8[look.ch];
            const bool repeats = pc::NinthDotRepeats(look.ch);
            uint32_t* out = pixels + row * height * kWidth + col * kCellWidth;
            for (int line = 0; line < height; ++line, out += kWidth) {
                const uint8_t bits = glyph[line];
                for (int x = 0; x < 8; ++x)
                    out[x] = bits & (0x80 >> x) ? fg : bg;
                // The font has only eight dots a line; the ninth copies the eighth for characters
                // that must join their right neighbour, and is background otherwise.
                out[8] = repeats && (bits & 1) ? fg : bg;
            }
        }
    }
}

CursorBox Cursor(const Frame& frame) {
    CursorBox box;
    const int height = CellHeight(frame);
    // Cursor positions count from 1, unlike the cell array.
    if (frame.cursorShape == 0 || frame.cursorX < 1 || frame.cursorX > 80 || frame.cursorY < 1 ||
        frame.cursorY > kHeight / height)
        return box;
    const pc::CursorLines lines = pc::CursorScanlines(frame.cursorShape, height);
    const uint16_t cell = frame.cells[(frame.cursorY - 1) * 80 + (frame.cursorX - 1)];
    box.visible = true;
    box.x = (frame.cursorX - 1) * kCellWidth;
    // With 16-line cells, row 2 and first scanline 14 give y = 16 + 14 = 30.
    box.y = (frame.cursorY - 1) * height + lines.first;
    box.width = kCellWidth;
    box.height = lines.last - lines.first + 1;
    box.color = kPalette[(cell >> 8) & 15];
    return box;
}

std::string ScreenText(const Frame& frame) {
    std::string text;
    for (int row = 0; row < frame.rows; ++row) {
        // The break precedes every row but the first, so blank rows still count as lines.
        if (row) text += '\n';
        int end = 80;
        while (end > 0 && (frame.cells[row * 80 + end - 1] & 0xFF) == ' ')
            --end;
        for (int col = 0; col < end; ++col)
            text += cp437::kUtf8[frame.cells[row * 80 + col] & 0xFF];
    }
    return text;
}

} // namespace vga
