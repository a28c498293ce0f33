// The menu screen as main leaves it on entering menu mode, on the scripted
// host, with entry handlers that note what ran and then draw the menu screen
// again, as every real handler does on its way back.
#pragma once

#include "menu/menu.h"
#include "tests/support/program_test.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Attributes as the menu screen draws them.
constexpr uint8_t kPanelText = 0x70;   // black on light grey: an entry
constexpr uint8_t kHighlight = 0x7B;   // light cyan on light grey: the selected entry
constexpr uint8_t kTitleOpen = 0x0F;   // white on black: the open menu's title
constexpr uint8_t kTitleClosed = 0x07; // light grey on black
constexpr uint16_t kBlack = 0x0720;    // a blank cell, light grey on black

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
