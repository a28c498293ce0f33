// The menu screen as main leaves it on entering menu mode, on the scripted
// host, with entry handlers that note what ran and then draw the menu screen
// again, as every real handler does on its way back.
#pragma once

#include "program/menu/menu.h"
#include "tests/support/program_test.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Attributes as the menu screen draws them, from its colours (program/menu/menu.h).
constexpr uint8_t Attribute(int fg, int bg) {
    return uint8_t(bg << 4 | fg);
}
constexpr program::MenuColours kMenu = program::kMenuScreenColours;
constexpr uint8_t kPanelText = Attribute(kMenu.entry, program::kMenuPanel);   // an entry
constexpr uint8_t kHighlight = Attribute(kMenu.selected, kMenu.selectedBack); // the selected one
constexpr uint8_t kTitleOpen =
    Attribute(kMenu.openTitle, kMenu.openTitleBack); // the open menu's title
constexpr uint8_t kTitleClosed = Attribute(kMenu.title, kMenu.titleBack);
constexpr uint16_t kBlack = 0x0720; // a blank cell, light grey on black

// (menu, entry) of each handler run, in order.
using Runs = std::vector<std::pair<int, int>>;
extern Runs handlerRuns;

class MenuScreen : public ProgramTest<> {
  protected:
    void SetUp() override;

    // Passes of the menu loop until Esc or until the script has nothing left
    // to give.
    void RunPasses();
    // The mouse at screen cell (col, row), 1-based, with these buttons, at
    // `ms` after the menu screen stood.
    void MouseAt(int col, int row, int buttons, uint64_t ms);
    uint64_t At(uint64_t ms) const { return start + ms; }
    // Video memory as it stands.
    static Shot Screen();

    program::MenuLoop loop;
    uint64_t start = 0; // when the first menu screen stood
};
