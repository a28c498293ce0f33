// What the reader's start asks the terminal (docs/PROBE.md: the questions
// of both programs, their order, the timeouts, and the capability rule that
// term/capabilities.h applies to the answers).
//
// One round trip before the first frame: a 24-bit background set and asked
// back with DECRQSS, the cursor style asked with DECRQSS, the kitty keyboard
// flags asked, whether synchronized updates (mode 2026) are carried out,
// where the locale is not UTF-8 whether the terminal decodes
// UTF-8 anyway, after which glyphs it carries out REP, whether a region
// scrolls, where the kernel
// does not know the window's size the
// cursor's furthest position, and primary device attributes last, which
// every terminal answers, so its answer marks the end of the others.
#pragma once

#include "term/probe_round.h"

// The questions; with askColour false the colour depth is already known.
// With askUtf8 term::kUtf8Question is asked, then term::kRepeatQuestion and
// term::kScrollQuestion always, with askSize term::kAskSize, in that order,
// so that the cursor position reports answer them in turn.
term::ProbeRound ReaderRound(bool askColour, bool askUtf8, bool askSize = false);
