// Drawing the VGA screen into the terminal with Chafa: sixel or kitty
// images of the exact 4:3 area, or colour blocks.
#pragma once

#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/probe.h"

#include <string>

namespace viewer {

// Everything to write for one full drawing: the screen cleared to black, the
// picture in place, the colours reset. The layout used is stored in
// layoutOut when given.
std::string Render(const Image& screen, const TerminalSize& term, Method method, Colours colours,
                   Layout* layoutOut = nullptr);

} // namespace viewer
