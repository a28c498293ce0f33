// How a VGA shows a text cell, for every host: the sixteen colours of its
// palette, the order of the colour numbers, blink, the mouse pointer's
// cell, the ninth dot column and the hardware cursor's scanlines
// (docs/WEB.md has the table).
#pragma once

#include <cstdint>

namespace pc {

// The sixteen text colours as the VGA's DAC gives them (6-bit levels 0,
// 21 and 42 and 63, as 8-bit values).
struct Rgb {
    uint8_t r, g, b;
};
extern const Rgb kVgaPalette[16];

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// and the IBM colour numbers: red and blue change places, so the one table
// turns either order into the other.
constexpr uint8_t kAnsiIbmOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell shows: its character and the colour numbers its dots take.
// Blinking cells show their background in the off phase; the mouse
// pointer's cell has its colours swapped, as the DOS text pointer drew it
// (the driver's default masks: screen 77FFh, cursor 7700h).
struct CellLook {
    uint8_t ch;
    uint8_t fg; // 0-15
    uint8_t bg; // 0-7
};
constexpr uint8_t kPointerXor = 0x77;
CellLook LookOf(uint16_t cell, bool blinkOn, bool pointer);

// A text cell is 9 dots wide. The ninth column repeats the eighth for the
// line-drawing characters C0h-DFh, so their lines join; it is background
// for every other character.
constexpr int kCellDots = 9;
constexpr bool NinthDotRepeats(uint8_t ch) {
    return ch >= 0xC0 && ch <= 0xDF;
}

// The scanlines (first and last, 0-based) the hardware cursor covers in a
// cell of cellHeight scanlines; shape 1 is the solid block, 2 the BIOS's
// underline (the last two scanlines but one of the 16-line cell, the last
// two of the 8-line cell).
struct CursorLines {
    int first, last;
};
CursorLines CursorScanlines(int shape, int cellHeight);

} // namespace pc
