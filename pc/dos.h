// The DOS side of the emulated PC as a DOS program sees it: the register
// pack of a software interrupt and the call that issues one.
#pragma once

#include <cstdint>

struct REGPACK {
    uint16_t r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};

// intr(intno, r): issues software interrupt intno with the registers loaded
// from *r and stores the registers as they come back. Only 33h has a handler;
// every other interrupt returns at once with the registers untouched, and so
// does 33h when the host has no mouse (no driver installed).
void intr(int intno, REGPACK* r);
