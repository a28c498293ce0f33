// Shortcuts of the screen writer that not every terminal carries out:
// repeating the last glyph (REP, CSI n b), erasing in the current
// background colour (ECH, EL and ED filling with it, terminfo's "bce") and
// scrolling a region (DECSTBM with SU and SD).
// Which terminals do what, as measured, is in docs/TERMINAL-OUTPUT.md.
#pragma once

#include <string>

struct OutputCaps {
    bool repeat = false;     // CSI n b repeats the glyph before it
    bool colourErase = true; // erased cells take the current background
    // No shortcut at all (MRV_PLAIN_OUTPUT=1, a hook for the smoke test):
    // every cell of a changed row written, each row placed with CUP, no
    // repeat, no erase, no relative cursor move.
    bool plain = false;
    // CSI t;b r sets a scrolling region, CSI n S and CSI n T scroll it.
    bool scroll = false;
};

// What a terminal description says. known: the terminfo entry was found;
// bce, rep: its flag and its string; scroll: its csr, indn and rin are
// DECSTBM, SU and SD. tmux: running inside tmux ($TMUX),
// which carries out both whatever its TERM's entry says; kitty: TERM is
// kitty's own, whose erase fills with the background without saying so.
struct TermDescription {
    bool known = false, bce = false, rep = false;
    bool tmux = false, kitty = false;
    bool scroll = false;
};
OutputCaps OutputCapsOf(const TermDescription& d);

// The terminfo entry of TERM, read with libtinfo; tmux: inside tmux
// (both as the kit's term::Environment read them at the start).
TermDescription DescribeTerminal(const std::string& termName, bool tmux);
