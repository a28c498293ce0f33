// The VGA's text display as the page draws it: 720x400 dots in cells 9 dots
// wide, the 8x16 character generator in the 25-row mode and the 8x8 one in
// the 50-row mode, the cells shown as pc/vga.h says.
#pragma once

#include "pc/host.h"
#include "pc/vga.h"

#include <cstdint>
#include <string>

namespace vga {

constexpr int kCellWidth = pc::kCellDots;
constexpr int kWidth = 80 * kCellWidth;
constexpr int kHeight = 400;

// Glyphs, one byte per scanline, bit 7 the leftmost dot (made by the build
// from the PC console fonts).
extern const uint8_t kFont8x16[256][16];
extern const uint8_t kFont8x8[256][8];

// The sixteen text colours as canvas pixels (bytes R, G, B, A in memory).
extern const uint32_t kPalette[16];

// Scanlines of a cell in the frame's mode: 16 with 25 rows, 8 with 50.
int CellHeight(const Frame& frame);

// Draws the cells of the frame's rows [fromRow, toRow) (all of them unless
// told) into pixels (kWidth x kHeight, row by row). The cursor is not
// drawn: the page blinks it on its own (see Cursor).
void DrawCells(const Frame& frame, uint32_t* pixels, int fromRow = 0, int toRow = 50);

// The hardware cursor as a rectangle of pixels in the colour of the text
// under it; visible is false when the cursor is hidden or off the screen.
struct CursorBox {
    bool visible = false;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t color = 0;
};
CursorBox Cursor(const Frame& frame);

// The frame's text for people who cannot see the canvas: its rows as
// Unicode (code page 437's glyphs), one line each, without the spaces at
// their ends.
std::string ScreenText(const Frame& frame);

} // namespace vga
