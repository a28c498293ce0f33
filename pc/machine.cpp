// Video memory and the cell operations that console output and the ANSI
// driver share.
#include "pc/machine.h"

#include <cstring>

namespace pc {

Machine machine;

void BlankVideoMemory() {
    for (int i = 0; i < kVideoBytes; i += 2) {
        machine.video[i] = kBlankCell & 0xFF;
        machine.video[i + 1] = kBlankCell >> 8;
    }
}

void Reset() {
    BlankVideoMemory();
    machine.con = Console{};
    machine.ansi = Ansi{};
    machine.keys.clear();
    machine.mouse.clear();
    machine.pointerShown = false;
    machine.pointerCol = machine.pointerRow = 0;
    machine.beep = false;
}

static int Offset(int x, int y) {
    return ((y - 1) * kColumns + (x - 1)) * 2;
}

uint16_t Cell(int x, int y) {
    int o = Offset(x, y);
    return uint16_t(machine.video[o] | (machine.video[o + 1] << 8));
}

void SetCell(int x, int y, uint16_t cell) {
    int o = Offset(x, y);
    if (o < 0 || o + 1 >= kVideoBytes) return;
    machine.video[o] = uint8_t(cell & 0xFF);
    machine.video[o + 1] = uint8_t(cell >> 8);
}

void Fill(int left, int top, int right, int bottom, uint16_t cell) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            SetCell(x, y, cell);
}

// Moves the rectangle's contents up one row, as the BIOS scroll function
// does, and blanks its bottom row in fillAttr.
void ScrollUp(int left, int top, int right, int bottom, uint8_t fillAttr) {
    int width = (right - left + 1) * 2;
    for (int y = top; y < bottom; ++y)
        std::memmove(&machine.video[Offset(left, y)], &machine.video[Offset(left, y + 1)], width);
    Fill(left, bottom, right, bottom, uint16_t(' ' | (fillAttr << 8)));
}

} // namespace pc
