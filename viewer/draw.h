// Drawing the VGA screen into the terminal with Chafa: sixel or kitty
// images of the exact 4:3 area, or colour blocks.
#pragma once

#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/probe.h"

#include <string>

namespace viewer {

// Everything to write for one full drawing: every cell of the screen black
// (24-bit black where the colours are 24-bit) but those the blocks draw, the
// picture in place, the colours reset. Blocks in fewer colours take the
// nearest colour in RGB, undithered. The layout used is stored in layoutOut
// when given. With oneByteCells blocks are drawn as coloured
// spaces, for a terminal that does not decode UTF-8. With linuxConsole
// (TERM=linux) only the glyphs its font has (half and full blocks, the
// shades), in its 16 foregrounds on 8 backgrounds, bright ones by SGR 1.
// With plain (MRV_PLAIN_OUTPUT=1, the smoke test's reference) every row of
// blocks is placed with CUP, no other cursor move.
std::string Render(const Image& screen, const TerminalSize& term, Method method, Colours colours,
                   Layout* layoutOut = nullptr, bool oneByteCells = false,
                   bool linuxConsole = false, bool plain = false);

} // namespace viewer
