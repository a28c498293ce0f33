// Shortcuts of the screen writer that not every terminal carries out:
// repeating the last glyph (REP, CSI n b), erasing in the current
// background colour (ECH, EL and ED filling with it, terminfo's "bce") and
// scrolling a region (DECSTBM with LF and RI). term::Decide says which a terminal gets
// (docs/TERMINAL-OUTPUT.md).
#pragma once

#include "term/capabilities.h"

struct OutputCaps {
    term::Repeat repeat = term::Repeat::None; // REP after which glyphs
    bool colourErase = true;                  // erased cells take the current background
    // No shortcut at all (MRV_PLAIN_OUTPUT=1, a hook for the smoke test):
    // every cell of a changed row written, each row placed with CUP, no
    // repeat, no erase, no relative cursor move.
    bool plain = false;
    // A region set by DECSTBM scrolls by LF at its bottom, RI at its top.
    bool scroll = false;
    bool operator==(const OutputCaps&) const = default;
};

// What the rule decided, for the writer.
OutputCaps OutputCapsOf(const term::Capabilities& c, bool plain);
