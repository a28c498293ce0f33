// The fewest bytes any encoder needs to bring a terminal from one screen to
// the next, writing the changed cells in row order: an exact dynamic
// programme over the cells, counting UTF-8 glyph bytes, the shortest cursor
// moves (CUP, CHA, VPA, CUU, CUD, CUF, CUB, CR, LF, BS, RI, CNL, CPL, the
// tab stops by HT, CHT and CBT, or the unchanged cells on the way sent
// again), the shortest colour changes (only what changes, or a reset
// first), ECH and EL for blank runs (erasing in the current colours), the
// whole screen erased first (ED) or one scroll first (SU, SD, IL, DL, in a
// region set by DECSTBM where it takes one) and autowrap; optionally REP
// (CSI n b) after a glyph.
// The model, what it leaves out and its proof of the window of moves are in
// docs/TERMINAL-OUTPUT.md.
#pragma once

#include "bench/vt.h"

#include <cstdint>

namespace bound {

// Where the cursor and the colours stand before the frame: the cursor
// unknown (-1) allows only absolute moves.
struct Start {
    int col = -1, row = -1;
    vt::Colour fg, bg;
};

struct Form {
    // A blank shows only its background, a full block only its foreground:
    // the other colour may be anything.
    bool invisibleFree = false;
    // REP repeats the glyph just written.
    bool repeat = false;
    // A hidden cursor is left at the top-left cell, as the reader leaves it
    // (docs/TERMINAL-OUTPUT.md).
    bool hiddenCursorHome = false;
};

// The bytes for the cells, the cursor's last place (where after shows a
// cursor) and its showing or hiding. before and after have the same size.
uint64_t Bound(const vt::Screen& before, const vt::Screen& after, const Start& start, Form form);

// The same by searching every sequence of operations of the same model, for
// screens of a few cells (for the test of Bound).
uint64_t BruteForce(const vt::Screen& before, const vt::Screen& after, const Start& start,
                    Form form);

// The start a screen leaves for the next frame: its cursor and pen.
Start StartAfter(const vt::Screen& s);

} // namespace bound
