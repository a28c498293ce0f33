// Colours as the terminal shows them: the VGA's sixteen, from the tests'
// own table of them (tests/support/vga_colours.h), and the menu screen's
// titles and entries, from the program's one place for them (program/menu/menu.h).
#pragma once

#include "program/menu/menu.h"
#include "tests/support/terminal/vt_screen.h"
#include "tests/support/vga_colours.h"

namespace e2e {

constexpr testterm::Rgb VgaRgb(int colour) {
    return testterm::RgbOf(kVga[colour]);
}
constexpr testterm::Rgb kBlack = VgaRgb(0), kMagenta = VgaRgb(5), kLightGrey = VgaRgb(7),
                        kDarkGrey = VgaRgb(8), kLightCyan = VgaRgb(11), kLightMagenta = VgaRgb(13),
                        kWhite = VgaRgb(15);

struct Colours {
    testterm::Rgb fg, bg;
};
constexpr program::MenuColours kMenu = program::kMenuScreenColours;
constexpr Colours kSelected{VgaRgb(kMenu.selected), VgaRgb(kMenu.selectedBack)};
constexpr Colours kEntry{VgaRgb(kMenu.entry), VgaRgb(program::kMenuPanel)};
constexpr Colours kOpenTitle{VgaRgb(kMenu.openTitle), VgaRgb(kMenu.openTitleBack)};
constexpr Colours kTitle{VgaRgb(kMenu.title), VgaRgb(kMenu.titleBack)};

} // namespace e2e
