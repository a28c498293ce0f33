// Drawing the menu screen: the first screen after "Y", the three boxes and
// their entries, the opening animation frame by frame, and erasing.
#include "program/menu/tables.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "program/shell/PMAIN.h"
#include "tests/program/menu/menu_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
// The program's menu box (x1, y1, x2, y2) lives in its own namespace, so it
// builds beside the C library's y1() and the rest of <cmath>.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

using namespace program;

namespace {

struct Box {
    int menu;
    int x1, y1, x2, y2;
    int frames; // of the opening animation
};

// Each box is centred on column 40 and row 36: for menu 1, (28 + 52) / 2 = 40 and (32 + 40) / 2 =
// 36. The frame count is half the width left after taking off 4, so (52 - 28 - 4) / 2 = 10.
constexpr Box kBoxes[] = {
    {1, 28, 32, 52, 40, 10},
    {2, 26, 28, 54, 44, 12},
    {3, 18, 27, 62, 45, 20},
};

constexpr int kCenterX = 40, kCenterY = 36;

// The parameter is unsigned so that a byte-sized attribute prints as a number; streamed as uint8_t
// it would come out as a character.
std::string Hex(unsigned v) {
    std::ostringstream os;
    os << std::hex << v;
    return os.str();
}

// Every cell of columns x0..x1 on row y has this character and attribute.
::testing::AssertionResult RowIs(const Shot& s, int x0, int x1, int y, uint8_t ch, uint8_t attr) {
    // Both ends are included, and the first wrong cell is reported with its position. An empty
    // range, with x0 beyond x1, succeeds.
    for (int x = x0; x <= x1; ++x)
        if (s.Char(x, y) != ch || s.Attr(x, y) != attr)
            return ::testing::AssertionFailure()
                   << "cell (" << x << ", " << y << ") holds character " << int(s.Char(x, y))
                   << " attribute " << Hex(s.Attr(x, y)) << ", character " << int(ch)
                   << " attribute " << Hex(attr) << " expected";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ColumnIs(const Shot& s, int x, int y0, int y1_, uint8_t ch,
                                    uint8_t attr) {
    for (int y = y0; y <= y1_; ++y) {
        // Each cell is checked as a row one column wide, so a failure names the cell just as RowIs
        // does.
        auto r = RowIs(s, x, x, y, ch, attr);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Blank panel: spaces on light grey, whatever their foreground.
::testing::AssertionResult PanelIs(const Shot& s, int x0, int x1, int y) {
    // The mask keeps only the background half of the attribute, 0x70 for light grey, because the
    // foreground of a blank cannot be seen.
    for (int x = x0; x <= x1; ++x)
        if (s.Char(x, y) != ' ' || (s.Attr(x, y) & 0xF0) != 0x70)
            return ::testing::AssertionFailure()
                   << "cell (" << x << ", " << y << ") holds character " << int(s.Char(x, y))
                   << " attribute " << Hex(s.Attr(x, y)) << ", a blank on light grey expected";
    return ::testing::AssertionSuccess();
}

int Len(const char* s) {
    return int(std::strlen(s));
}

class MenuDrawing : public MenuScreen {
  protected:
    // What the main loop does to open a menu, less the toolbar.
    void Open(int m) {
        // The new menu is chosen before the old box is erased, so EraseMenu runs with
        // `currentmenu` already naming the box that comes next.
        currentmenu = m;
        currentselect = 1;
        EraseMenu();
        DrawMenu();
    }
};

TEST(FirstMenuScreen, ShowsTheToolbarAndTheInformationBoxWithItsFirstEntryHighlighted) {
    ScriptHost host;
    // The menu loop waits for keys without end, so the idle limit is what stops the run. The -1
    // expected below tells that stop from a normal exit.
    host.idleLimitMs = 500;
    host.Key('Y', 10);
    EXPECT_EQ(RunProgram(host), -1) << "the menu loop did not keep running";
    ASSERT_FALSE(host.frames.empty());
    const Shot& s = host.frames.back();
    ASSERT_EQ(s.rows, 50);

    EXPECT_EQ(s.Text(20, 30, 50), "Information");
    for (int x = 20; x <= 30; ++x)
        EXPECT_EQ(s.Attr(x, 50), kTitleOpen) << "column " << x << " of \"Information\"";
    EXPECT_EQ(s.Text(36, 40, 50), "Logos");
    EXPECT_EQ(s.Text(45, 59, 50), "Feature VGA Art");
    for (int x : {36, 40, 45, 59})
        EXPECT_EQ(s.Attr(x, 50), kTitleClosed) << "column " << x << " of row 50";

    EXPECT_TRUE(RowIs(s, 28, 52, 32, 220, 0x0F)) << "top of the Information box";
    EXPECT_TRUE(RowIs(s, 28, 52, 40, 223, 0x08)) << "bottom of the Information box";
    EXPECT_EQ(s.Text(30, 49, 34), "Our Humble Beginning");
    for (int x = 30; x <= 49; ++x)
        EXPECT_EQ(s.Attr(x, 34), kHighlight) << "column " << x << " of the selected entry";
    EXPECT_EQ(s.Text(34, 45, 36), "Site Listing");
    EXPECT_EQ(s.Attr(34, 36), kPanelText);
    EXPECT_EQ(s.Text(33, 46, 38), "Member Listing");
    EXPECT_EQ(s.Attr(33, 38), kPanelText);
    EXPECT_TRUE(s.pointerShown) << "the pointer is not shown on the menu screen";
}

TEST_F(MenuDrawing, EachBoxHasItsFrameItsPanelAndItsEntriesWhereItsLabelsPutThem) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE("menu " + std::to_string(b.menu));
        Open(b.menu);
        EXPECT_EQ(program::x1, b.x1);
        EXPECT_EQ(program::y1, b.y1);
        EXPECT_EQ(program::x2, b.x2);
        EXPECT_EQ(program::y2, b.y2);
        Shot s = Screen();

        // The frame: the light edge on top and left, the dark one at the
        // bottom and right. A scroll of the window by the bottom-right corner
        // would move the top row's half blocks up and out of the box.
        EXPECT_TRUE(RowIs(s, b.x1, b.x2, b.y1, 220, 0x0F)) << "top edge";
        // In the PC character set 223 is the upper half block, as 220 on the top edge is the lower
        // half. Each edge therefore fills the half of its cell next to the panel.
        EXPECT_TRUE(RowIs(s, b.x1, b.x2, b.y2, 223, 0x08)) << "bottom edge, corner included";
        // 221 is the left half block. With 0x7F its left half is white and the rest light grey, so
        // the edge runs into the panel without a gap; 222 with 0x78 mirrors this in dark grey on
        // the right.
        EXPECT_TRUE(ColumnIs(s, b.x1, b.y1 + 1, b.y2 - 1, 221, 0x7F)) << "left edge";
        EXPECT_TRUE(ColumnIs(s, b.x2, b.y1 + 1, b.y2 - 1, 222, 0x78)) << "right edge";
        EXPECT_TRUE(RowIs(s, b.x1 - 1, b.x2 + 1, b.y1 - 1, ' ', 0x07)) << "row above the box";
        EXPECT_TRUE(RowIs(s, b.x1 - 1, b.x2 + 1, b.y2 + 1, ' ', 0x07)) << "row below the box";
        EXPECT_TRUE(ColumnIs(s, b.x1 - 1, b.y1, b.y2, ' ', 0x07)) << "column left of the box";
        EXPECT_TRUE(ColumnIs(s, b.x2 + 1, b.y1, b.y2, ' ', 0x07)) << "column right of the box";

        // Entry k on row y1 + 2k, centred on column 40; grey rows between.
        int n = NumSelect[b.menu - 1];
        // Each entry takes two rows, and the last one needs a grey row and the edge below it:
        // three entries from row 32 give 32 + 6 + 2 = 40.
        EXPECT_EQ(b.y1 + 2 * n + 2, b.y2);
        EXPECT_TRUE(PanelIs(s, b.x1 + 1, b.x2 - 1, b.y1 + 1));
        for (int k = 1; k <= n; ++k) {
            const char* label = SELStrings[b.menu - 1][k - 1];
            // Half the length is rounded down: 20 characters start at 40 - 10 = 30 and end at 49,
            // while 14 characters start at 33 and end at 46.
            int col = kCenterX - Len(label) / 2, row = b.y1 + 2 * k, end = col + Len(label) - 1;
            EXPECT_EQ(s.Text(col, end, row), label) << "entry " << k << " on row " << row;
            for (int x = col; x <= end; ++x)
                ASSERT_EQ(s.Attr(x, row), k == 1 ? kHighlight : kPanelText)
                    << "entry " << k << " column " << x;
            EXPECT_TRUE(PanelIs(s, b.x1 + 1, col - 1, row));
            EXPECT_TRUE(PanelIs(s, end + 1, b.x2 - 1, row));
            EXPECT_TRUE(PanelIs(s, b.x1 + 1, b.x2 - 1, row + 1));
        }
    }
}

TEST_F(MenuDrawing, TheBoxGrowsFromTheCentreOneCellASidePerFrameWithThePointerHidden) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE("menu " + std::to_string(b.menu));
        currentmenu = b.menu;
        EraseMenu();
        // Setting up the screen and erasing have already produced frames, so counting starts from
        // here to leave only those of DrawMenu.
        size_t first = host.frames.size();
        uint64_t t0 = host.now;
        DrawMenu();
        int shown = int(host.frames.size() - first);
        EXPECT_EQ(shown, b.frames) << "animation frames presented";
        EXPECT_EQ(host.now - t0, uint64_t(8 * b.frames)) << "virtual milliseconds of pauses";

        // These are the farthest distances the grey rectangle may reach from the centre: 10
        // columns and 2 rows for menu 1.
        int length = (b.x2 - b.x1 - 4) / 2, height = (b.y2 - b.y1 - 4) / 2;
        for (int f = 0; f < shown; ++f) {
            const Shot& s = host.frames[first + size_t(f)];
            EXPECT_EQ(s.at, t0 + uint64_t(8 * f)) << "frame " << f;
            EXPECT_FALSE(s.pointerShown) << "the pointer shows in frame " << f;
            // Both directions grow by one cell a frame until they meet their own limit. In frame 5
            // of menu 1 the rectangle reaches 5 columns to each side but still only 2 rows, so it
            // is 11 by 5 cells.
            int ex = std::min(f, length), ey = std::min(f, height);
            for (int y = b.y1; y <= b.y2; ++y)
                for (int x = b.x1; x <= b.x2; ++x) {
                    bool grey = std::abs(x - kCenterX) <= ex && std::abs(y - kCenterY) <= ey;
                    // The comparison works both ways: a cell inside the rectangle must be grey,
                    // and a cell outside it must not be.
                    ASSERT_EQ(grey, s.Char(x, y) == ' ' && (s.Attr(x, y) & 0xF0) == 0x70)
                        << "frame " << f << " cell (" << x << ", " << y << "): the rectangle "
                        << "should reach " << ex << " columns and " << ey << " rows out";
                    if (!grey) {
                        ASSERT_EQ(s.Cell(x, y), kBlack);
                    }
                }
        }
        // The pointer is hidden during the animation, and the level must be back at 0 afterwards,
        // or a later hide or show would start from the wrong count.
        EXPECT_EQ(pc::mouse::State().showLevel, 0) << "hides and shows are not in pairs";
    }
}

TEST_F(MenuDrawing, EraseLeavesBlackWhereTheWiderBoxWasAndPausesAfterIt) {
    Open(3);
    // The erase runs with the narrower menu already chosen. Menu 3 covers columns 18 to 62 and
    // menu 1 only 28 to 52, so an erase that used the new box's size would leave both sides of the
    // old one standing.
    currentmenu = 1;
    uint64_t t0 = host.now;
    EraseMenu();
    EXPECT_EQ(host.now - t0, 150u);
    const Shot& erased = host.frames.back();
    for (int y = 26; y <= 49; ++y)
        EXPECT_TRUE(RowIs(erased, 1, 80, y, ' ', 0x07)) << "the erased box is still shown";

    DrawMenu();
    Shot s = Screen();
    // Rows 26 to 49 take in every box but leave out the toolbar on row 50. The cells of menu 1's
    // own box are skipped, and all the others must still be black after it is drawn.
    for (int y = 26; y <= 49; ++y)
        for (int x = 1; x <= 80; ++x)
            if (x < 28 || x > 52 || y < 32 || y > 40) {
                ASSERT_EQ(s.Cell(x, y), kBlack) << "cell (" << x << ", " << y << ")";
            }
}

// Other labels, to see the rules rather than the three boxes: restored after.
class OtherLabels : public MenuDrawing {
  protected:
    // The label table and its count are globals shared by all tests, so they go back to their old
    // values even when a test fails.
    void TearDown() override {
        std::copy(std::begin(saved), std::end(saved), SELStrings[0]);
        NumSelect[0] = savedCount;
        MenuDrawing::TearDown();
    }
    // These members are filled when the fixture is built, before the test body can change the
    // table.
    const char* saved[9] = {SELStrings[0][0], SELStrings[0][1], SELStrings[0][2],
                            SELStrings[0][3], SELStrings[0][4], SELStrings[0][5],
                            SELStrings[0][6], SELStrings[0][7], SELStrings[0][8]};
    int savedCount = NumSelect[0];
};

TEST_F(OtherLabels, LongestLabelsOf20And21CharactersGiveTheSameWidth) {
    for (const char* longest : {"Our Humble Beginning", "Our Humble Beginnings"}) {
        SELStrings[0][0] = longest;
        Open(1);
        // The width rests on half the longest label, rounded down: 20 / 2 and 21 / 2 are both 10,
        // so the odd character does not widen the box.
        EXPECT_EQ(x2 - x1 + 1, 25) << "with a longest label of " << Len(longest);
    }
}

TEST_F(OtherLabels, AOneEntryMenuIsFiveRowsHighAndUpOrDownRedrawsItsEntry) {
    NumSelect[0] = 1;
    Open(1);
    // By the rule y2 = y1 + 2n + 2, one entry gives y2 - y1 = 4, hence five rows, with the entry
    // on the middle one, row 36.
    EXPECT_EQ(program::y2 - program::y1 + 1, 5);
    Shot s = Screen();
    EXPECT_EQ(s.Text(30, 49, kCenterY), "Our Humble Beginning");

    // Scribble over the label: each arrow, though the selection stays on
    // entry 1, draws it again.
    for (uint8_t arrow : {keyboard::kUp, keyboard::kDown}) {
        // 0x4F58 is the letter X with attribute 0x4F. It must be gone after the arrow key, which
        // proves that the entry was drawn anew and not merely left alone.
        for (int x = 30; x <= 49; ++x)
            pc::SetCell(x, kCenterY, 0x4F58);
        host.Extended(arrow, host.now + 10);
        RunPasses();
        // With a single entry both arrows lead back to it, so the selection must not run to 0 or
        // 2.
        EXPECT_EQ(currentselect, 1);
        EXPECT_EQ(Screen().Text(30, 49, kCenterY), "Our Humble Beginning");
    }
}

} // namespace
