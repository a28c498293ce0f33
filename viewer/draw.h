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
// spaces, for a terminal that does not decode UTF-8.
std::string Render(const Image& screen, const TerminalSize& term, Method method, Colours colours,
                   Layout* layoutOut = nullptr, bool oneByteCells = false);

} // namespace viewer
