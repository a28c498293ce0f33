// PMOUSE: each operation is one call of the DOS mouse driver through
// interrupt 33h, with the function number in AX and its inputs in the
// registers the driver names. The register record is the module's and keeps
// whatever the last call left in the fields an operation does not set.
#include "mouse/PMOUSE.h"

#include "pc/mouse_driver.h"
#include "screen/console.h"

#include <cstdint>

namespace program {

int Mouse;
REGPACK reg;

namespace {

// Parameters and results are the 16-bit ints of a DOS compiler.
uint16_t Word(int v) {
    return uint16_t(v);
}
int Signed(uint16_t v) {
    return int16_t(v);
}

void Driver(uint16_t function) {
    reg.r_ax = function;
    intr(mouse::kMouseInterrupt, &reg);
}

constexpr int kMaxRatioX = 32766;
constexpr int kMaxRatioY = 32765;

// Arrow pointer for the graphics modes: (screen AND screen mask) XOR cursor
// mask, bit 15 the leftmost pixel. Black outline, white inside, a tail on
// rows 11-15.
struct MaskRow {
    uint16_t screen, cursor;
};
constexpr MaskRow kArrow[16] = {
    {0x9FFF, 0x0000}, {0x8FFF, 0x2000}, {0x87FF, 0x3000}, {0x83FF, 0x3800},
    {0x81FF, 0x3C00}, {0x80FF, 0x3E00}, {0x807F, 0x3F00}, {0x803F, 0x3F80},
    {0x801F, 0x3FC0}, {0x800F, 0x3FE0}, {0x80FF, 0x3E00}, {0x887F, 0x2300},
    {0x987F, 0x0300}, {0xFC3F, 0x0180}, {0xFC3F, 0x0180}, {0xFEFF, 0x0000},
};

} // namespace

// A driver answers the reset with a nonzero AX. Without one the interrupt
// comes straight back, and the 0 put in AX reads as "no mouse".
int InitMouse() {
    Driver(mouse::kReset);
    return reg.r_ax != 0 ? 1 : 0;
}

void MouseGraphicArrow() {
    if (!Mouse) return;
    // The driver takes all 16 screen masks, then all 16 cursor masks.
    uint16_t cursor[32];
    for (int row = 0; row < 16; ++row) {
        cursor[row] = kArrow[row].screen;
        cursor[16 + row] = kArrow[row].cursor;
    }
    REGPACK regs = {};
    regs.r_ax = mouse::kGraphicsPointer;
    regs.r_bx = Word(-1); // hot spot: one pixel left of and above the image
    regs.r_cx = Word(-1);
    regs.r_es = FP_SEG(cursor);
    regs.r_dx = FP_OFF(cursor);
    intr(mouse::kMouseInterrupt, &regs);
}

void SetMouseMinMaxX(int Xmin, int Xmax) {
    if (!Mouse) return;
    reg.r_cx = Word(Xmin);
    reg.r_dx = Word(Xmax);
    Driver(mouse::kHorizontalRange);
}

void SetMouseMinMaxY(int Ymin, int Ymax) {
    if (!Mouse) return;
    reg.r_cx = Word(Ymin);
    reg.r_dx = Word(Ymax);
    Driver(mouse::kVerticalRange);
}

void ShowMouse() {
    if (!Mouse) return;
    Driver(mouse::kShowPointer);
}

void HideMouse() {
    if (!Mouse) return;
    Driver(mouse::kHidePointer);
}

void GetMouseStatus(int* x, int* y, int* button) {
    if (!Mouse) return;
    Driver(mouse::kGetStatus);
    *x = Signed(reg.r_cx);
    *y = Signed(reg.r_dx);
    *button = Signed(reg.r_bx);
}

// Cells from pixels by unsigned division: 8 pixels a cell, counted from 1.
void GetTextMouseStatus(int* x, int* y, int* button) {
    if (!Mouse) return;
    Driver(mouse::kGetStatus);
    *x = reg.r_cx / 8 + 1;
    *y = reg.r_dx / 8 + 1;
    *button = Signed(reg.r_bx);
}

void SetMousePosition(int x, int y) {
    if (!Mouse) return;
    reg.r_cx = Word(x);
    reg.r_dx = Word(y);
    Driver(mouse::kSetPosition);
}

// *button names the button asked about (0 left, 1 right, 2 middle); it is
// read, never written.
void GetMouseButtonPressInfo(int* button, int* buttonstatus, int* presses, int* x, int* y) {
    if (!Mouse) return;
    reg.r_bx = Word(*button);
    Driver(mouse::kPressData);
    *buttonstatus = Signed(reg.r_ax);
    *presses = Signed(reg.r_bx);
    *x = Signed(reg.r_cx);
    *y = Signed(reg.r_dx);
}

void GetMouseButtonReleaseInfo(int* button, int* buttonstatus, int* presses, int* x, int* y) {
    if (!Mouse) return;
    reg.r_bx = Word(*button);
    Driver(mouse::kReleaseData);
    *buttonstatus = Signed(reg.r_ax);
    *presses = Signed(reg.r_bx);
    *x = Signed(reg.r_cx);
    *y = Signed(reg.r_dx);
}

void GetMouseMotionCounters(int* xcounter, int* ycounter) {
    if (!Mouse) return;
    Driver(mouse::kMotionCounters);
    *xcounter = Signed(reg.r_cx);
    *ycounter = Signed(reg.r_dx);
}

void GetMouseWheel(int* notches) {
    if (!Mouse) return;
    Driver(mouse::kWheel);
    *notches = Signed(reg.r_bx);
}

// The two upper bounds differ by one; only the first failing check reports.
void SetMouseMickeyRatio(int x, int y) {
    if (!Mouse) return;
    if (x < 0 || x > kMaxRatioX) {
        dosprintf("\nSetMouseMickeyRatio Error : X value out of range\n");
        return;
    }
    if (y < 0 || y > kMaxRatioY) {
        dosprintf("\nSetMouseMickeyRatio Error : Y value out of range\n");
        return;
    }
    reg.r_cx = Word(x);
    reg.r_dx = Word(y);
    Driver(mouse::kMickeyRatio);
}

void SetMouseProtectPosition(int x1, int y1, int x2, int y2) {
    if (!Mouse) return;
    reg.r_cx = Word(x1);
    reg.r_dx = Word(y1);
    reg.r_si = Word(x2);
    reg.r_di = Word(y2);
    Driver(mouse::kConditionalHide);
}

} // namespace program
