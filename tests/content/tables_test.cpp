// The menu tables: titles, counts and labels, and the menu screen they make:
// the toolbar and every box, as the program draws them.
#include "program/menu/menu.h"
#include "program/menu/tables.h"
#include "pc/machine.h"
#include "console/console.h"
#include "program/shell/PMAIN.h"
#include "tools/datfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace program;

namespace {

// The menu screen as the program draws it with menu `menu` open: the
// backdrop, the toolbar and the box, into video memory. No host is
// installed, so nothing waits and nothing is shown.
void DrawMenuScreenWith(int menu) {
    pc::Reset();
    GoMenu1();
    HighRes();
    currentmenu = menu;
    currentselect = 1;
    DrawMainMenu();
}

// Columns x0..x1 of row y of video memory, as text.
std::string ScreenText(int x0, int x1, int y) {
    std::string s;
    for (int x = x0; x <= x1; ++x)
        s += char(pc::Cell(x, y) & 0xFF);
    return s;
}

// Each title stands whole on the toolbar row, left to right, with a blank
// between it and the next.
TEST(MenuTables, TheToolbarTitlesStandApartOnTheirRow) {
    DrawMenuScreenWith(1);
    int freeFrom = 1; // the first column the next title may take
    for (int m = 0; m < kMenus; ++m) {
        SCOPED_TRACE(TBStrings[m]);
        int left = TBLOCX[m], right = left + int(std::strlen(TBStrings[m])) - 1;
        EXPECT_GE(left, freeFrom) << "it overlaps the title before it";
        EXPECT_LE(right, pc::kColumns) << "it runs off the row";
        EXPECT_EQ(ScreenText(left, right, TBLOCY), TBStrings[m]) << "as drawn on row " << TBLOCY;
        freeFrom = right + 2;
    }
}

// The menus hold the entries there are: the article and the listings and
// logos of the content file, and the gallery's pictures; each menu's labels
// fill its first slots and no others.
TEST(MenuTables, TheMenusHoldEveryEntryAndOnlyThose) {
    EXPECT_EQ(NumSelect[0] + NumSelect[1], content::kDataEntries)
        << "entries of the Information and Logos menus";
    EXPECT_EQ(NumSelect[2], 8) << "pictures of the gallery, the closing one apart";
    for (int m = 0; m < kMenus; ++m) {
        ASSERT_LE(NumSelect[m], kMenuSlots) << TBStrings[m];
        for (int k = 0; k < kMenuSlots; ++k) {
            ASSERT_NE(SELStrings[m][k], nullptr) << TBStrings[m] << " slot " << k + 1;
            EXPECT_EQ(std::strlen(SELStrings[m][k]) > 0, k < NumSelect[m])
                << TBStrings[m] << " slot " << k + 1 << ": \"" << SELStrings[m][k] << "\"";
        }
    }
}

// Every menu's box, sized from its longest label, opens inside the screen,
// below the backdrop's upper half and above the toolbar, and every label is
// drawn whole inside its frame on a row of its own.
TEST(MenuTables, EveryMenuBoxFitsTheScreenAndHoldsItsLabels) {
    for (int m = 1; m <= kMenus; ++m) {
        SCOPED_TRACE(TBStrings[m - 1]);
        DrawMenuScreenWith(m);
        EXPECT_GE(x1, 1);
        EXPECT_LE(x2, pc::kColumns);
        EXPECT_GT(y1, 25) << "the box reaches into the backdrop";
        EXPECT_LT(y2, TBLOCY) << "the box reaches the toolbar";
        for (int k = 0; k < NumSelect[m - 1]; ++k) {
            int row = y1 + 2 + 2 * k;
            ASSERT_LT(row, y2) << "entry " << k + 1 << " has no row inside the frame";
            std::string inside = ScreenText(x1 + 1, x2 - 1, row);
            EXPECT_NE(inside.find(SELStrings[m - 1][k]), std::string::npos)
                << "entry " << k + 1 << " is not whole inside the frame: \"" << inside << "\"";
        }
    }
}

// "by", the handle, and the group in brackets, except on the seventh logo.
TEST(MenuTables, LogoLabelsAreArtistCredits) {
    for (int k = 0; k < 7; ++k) {
        std::string label = SELStrings[1][k];
        EXPECT_EQ(label.rfind("by ", 0), 0u) << label;
        bool grouped = label.back() == ']' && label.find(" [") != std::string::npos;
        EXPECT_EQ(grouped, k != 6) << label;
    }
}

TEST(MenuTables, PictureLabelsStartWithTheirResolution) {
    const char* prefixes[] = {" 640x480x256 ", " 640x480x256 ", "640x480x16 ",   " 640x480x16  ",
                              " 320x200x256 ", " 320x200x256 ", " 640x480x256 ", " 320x200x256 "};
    for (int k = 0; k < 8; ++k) {
        std::string label = SELStrings[2][k], prefix = prefixes[k];
        EXPECT_EQ(label.substr(0, prefix.size()), prefix) << "picture " << k + 1;
        ASSERT_GT(label.size(), prefix.size() + 4);
        EXPECT_EQ(uint8_t(label[prefix.size()]), 0xFA) << "picture " << k + 1 << ": " << label;
        EXPECT_EQ(label.substr(prefix.size() + 1, 3), "by ") << "picture " << k + 1;
    }
    std::string third = SELStrings[2][2];
    EXPECT_EQ(std::count(third.begin(), third.end(), '/'), 2) << "three groups: " << third;
}

} // namespace
