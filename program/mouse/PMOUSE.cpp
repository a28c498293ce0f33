// PMOUSE: each operation is one call of the DOS mouse driver through
// interrupt 33h, with the function number in AX and its inputs in the
// registers the driver names. The register record is the module's and keeps
// whatever the last call left in the fields an operation does not set.
#include "program/mouse/PMOUSE.h"

#include "pc/mouse_driver.h"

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
    intr(pc::mouse::kMouseInterrupt, &reg);
}

} // namespace

// A driver answers the reset with a nonzero AX. Without one the interrupt
// comes straight back, and the 0 put in AX reads as "no mouse".
int InitMouse() {
    Driver(pc::mouse::kReset);
    return reg.r_ax != 0 ? 1 : 0;
}

void SetMouseMinMaxY(int Ymin, int Ymax) {
    if (!Mouse) return;
    reg.r_cx = Word(Ymin);
    reg.r_dx = Word(Ymax);
    Driver(pc::mouse::kVerticalRange);
}

void ShowMouse() {
    if (!Mouse) return;
    Driver(pc::mouse::kShowPointer);
}

void HideMouse() {
    if (!Mouse) return;
    Driver(pc::mouse::kHidePointer);
}

void GetMouseStatus(int* x, int* y, int* button) {
    if (!Mouse) return;
    Driver(pc::mouse::kGetStatus);
    *x = Signed(reg.r_cx);
    *y = Signed(reg.r_dx);
    *button = Signed(reg.r_bx);
}

// Cells from pixels by unsigned division: 8 pixels a cell, counted from 1.
void GetTextMouseStatus(int* x, int* y, int* button) {
    if (!Mouse) return;
    Driver(pc::mouse::kGetStatus);
    *x = reg.r_cx / 8 + 1;
    *y = reg.r_dx / 8 + 1;
    *button = Signed(reg.r_bx);
}

void SetMousePosition(int x, int y) {
    if (!Mouse) return;
    reg.r_cx = Word(x);
    reg.r_dx = Word(y);
    Driver(pc::mouse::kSetPosition);
}

void GetMouseWheel(int* notches) {
    if (!Mouse) return;
    Driver(pc::mouse::kWheel);
    *notches = Signed(reg.r_bx);
}

} // namespace program
