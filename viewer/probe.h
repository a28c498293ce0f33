// Asking the terminal what it can draw. Chafa judges a terminal by its
// environment only and never finds sixel in xterm, so the viewer asks the
// terminal itself, with the device attributes answer last as the fence:
// every terminal answers that one, so once it has come, any other answer
// has come or never will.
#pragma once

#include "term/capabilities.h"
#include "term/probe_round.h"
#include "term/tty.h"

#include <string>
#include <string_view>

namespace viewer {

// The DEC private modes the viewer changes, and how they were found.
enum class Found { Unknown, Set, Reset };
struct FoundModes {
    Found cursor = Found::Unknown;     // 25, cursor visible
    Found altScreen = Found::Unknown;  // 1049
    Found mouseClick = Found::Unknown; // 1000
    Found mouseDrag = Found::Unknown;  // 1002
    Found mouseMove = Found::Unknown;  // 1003
    Found mouseSgr = Found::Unknown;   // 1006
};

struct Probe {
    bool answered = false;                              // the device attributes came
    bool sixel = false;                                 // attribute 4 among them
    bool kitty = false;                                 // the kitty graphics query was answered OK
    ::term::ReadBack colour = ::term::ReadBack::None;   // how the 24-bit colour set came back
    int cellWidth = 0, cellHeight = 0;                  // from the cell size report, 0 if none
    int sixelMaxWidth = 0, sixelMaxHeight = 0;          // from XTSMGRAPHICS, 0 if none
    ::term::Charset charset = ::term::Charset::Unknown; // where the UTF-8 character took the cursor
    // The window's size asked of the terminal, where the kernel said 0x0.
    bool sizeAsked = false;
    ::term::WindowSize size;
    FoundModes modes;

    // These answers, for the capability rule.
    ::term::Answers Answers() const {
        ::term::Answers a;
        a.attributes = answered;
        a.colour = colour;
        a.charset = charset;
        a.sixel = sixel;
        a.kittyGraphics = kitty;
        return a;
    }
};

// The queries go in two rounds (term::ProbeRound), each ended by primary
// device attributes. First the modes (DECRQM), plain control sequences that
// every terminal passes over, before anything changes; with askSize (the
// kernel does not know the window's size) also the cursor's furthest
// position. Then, on the viewer's own screen where a terminal that prints
// what it does not know prints it out of sight, the kitty graphics query, a
// 24-bit colour read back (DECRQSS), the cell size (XTWINOPS 16) and the
// largest sixel image (XTSMGRAPHICS); with askUtf8 (a locale that is not
// UTF-8) also whether the terminal decodes UTF-8: one two-byte character
// written on row 2 and the cursor position asked, column 3 meaning it shows
// one byte a cell.
::term::ProbeRound ModeRound(bool askSize = false);
::term::ProbeRound DrawingRound(const Probe& first, bool askUtf8 = false);

// Reads the answers to `round` in what the terminal sent so far; true once
// the device attributes have come. Bytes that are no answer (keys typed
// meanwhile) are passed over; a cursor position report answers the round's
// question in its turn.
bool ParseProbeReplies(std::string_view bytes, const ::term::ProbeRound& round, Probe& probe);

// What puts the viewer's modes on (the alternate screen unless it was found
// on, the cursor hidden, mouse button reports in SGR form), and what gives
// back the modes as they were found: the screen cleared, kitty images
// deleted where some were drawn, a mode found unknown taken as the
// terminal's default (alternate screen and mouse reports off, cursor shown).
struct ModeSequences {
    std::string on, undo;
};
// Without mouse no mouse reports are turned on (inside GNU screen, where
// they hold a lone Esc back).
ModeSequences ModeChanges(const FoundModes& found, bool kittyImages, bool mouse = true);

enum class Method { Blocks, Sixel, Kitty };
enum class Colours { Truecolor, Indexed256, Indexed16 };

// The drawing for this terminal, as the terminal kit's rule decides it:
// blocks inside tmux and GNU screen; else kitty, then sixel, where the
// terminal said so.
Method ChooseMethod(const Probe& probe, const ::term::Environment& env);

// xterm draws no sixel image larger than this unless set up otherwise, and
// does not say so when asked; a terminal that answers XTSMGRAPHICS gets its
// own limit.
constexpr int kSixelDefaultMax = 1000;

// Colours for blocks, as the terminal kit's rule decides them from the
// environment and the answers.
Colours ChooseColours(const Probe& probe, const ::term::Environment& env);

} // namespace viewer
