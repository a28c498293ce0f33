// The mouse on the menu screen in a real terminal: SGR reports written as a
// terminal writes them, and the pointer seen as the reader sees it, the cell
// under it with its colours inverted.
#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"
#include "tests/support/vga_colours.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace e2e;

// SGR button codes: a move without buttons, the left button, a move with it.
constexpr int kMove = 35, kLeftButton = 0, kLeftDrag = 32;

int VgaIndex(const Rgb& c) {
    return VgaIndexOf(c.hex());
}

// A cell of the emulated screen as drawn: its character and VGA colours.
struct Look {
    std::string text;
    int fg = -1, bg = -1;
    // What shows: a blank only its background, a full block only its
    // foreground (the other colour is the writer's to choose).
    bool operator==(const Look& o) const {
        if (text != o.text) return false;
        if (text == " ") return bg == o.bg;
        if (text == "\u2588") return fg == o.fg;
        return fg == o.fg && bg == o.bg;
    }
};

std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "'" << l.text << "' colour " << l.fg << " on " << l.bg;
}

Look LookAt(const Terminal& t, int screenCol, int screenRow) {
    Cell c = t.CellAt(Col(screenCol), Row50(screenRow));
    return Look{c.text, VgaIndex(c.fg), VgaIndex(c.bg)};
}

// The DOS text pointer: the same character, both colours' low three bits
// flipped (attribute XOR 77h).
Look Inverted(const Look& l) {
    return Look{l.text, l.fg ^ 7, l.bg ^ 7};
}

std::string Describe(const Terminal& t, int col, int row, const Look& want) {
    std::ostringstream os;
    os << "cell (" << col << ", " << row << ") of the screen shows " << LookAt(t, col, row) << ", "
       << want << " expected";
    return os.str();
}

::testing::AssertionResult Shows(Terminal& t, int col, int row, const Look& want) {
    return t.WaitFor([&] { return LookAt(t, col, row) == want; }, Describe(t, col, row, want));
}

void MoveTo(Terminal& t, int screenCol, int screenRow) {
    t.Write(SgrMouse(kMove, Col(screenCol), Row50(screenRow)));
}

// Cells of the backdrop's upper half: nothing but the pointer ever changes
// them once the menu screen stands.
constexpr int kCol = 40, kRow = 10;
constexpr int kOtherCol = 2, kOtherRow = 3;

class MenuMouse : public ::testing::Test {
  protected:
    // Into the menu screen; then the pointer is brought onto (kCol, kRow),
    // which also proves that the menu loop has started.
    void SetUp() override {
        ASSERT_TRUE(t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:"));
        t.Write("Y");
        ASSERT_TRUE(t.WaitForTextAt(Col(26), Row50(25), "Press ESC to QUIT"));
        plain = LookAt(t, kCol, kRow);
        ASSERT_TRUE(plain.fg >= 0 && plain.bg >= 0)
            << "not a VGA colour at the test cell: " << plain << "\n"
            << t.Dump();
        MoveTo(t, kCol, kRow);
        ASSERT_TRUE(Shows(t, kCol, kRow, Inverted(plain))) << "the pointer never came";
    }

    Terminal t{Reader()};
    Look plain; // (kCol, kRow) without the pointer
};

TEST_F(MenuMouse, ThePointerFollowsTheMouseAndLeavesCellsAsTheyWere) {
    EXPECT_EQ(t.DecMode(1003), std::optional(true)) << "any-motion tracking is off";
    EXPECT_EQ(t.DecMode(1006), std::optional(true)) << "SGR reports are off";
    EXPECT_NE(t.MouseMode(), 0);

    Look other = LookAt(t, kOtherCol, kOtherRow);
    MoveTo(t, kOtherCol, kOtherRow);
    EXPECT_TRUE(Shows(t, kOtherCol, kOtherRow, Inverted(other)));
    EXPECT_TRUE(Shows(t, kCol, kRow, plain)) << "the pointer's old cell was not put back";

    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0));
}

TEST_F(MenuMouse, ItReachesTheToolbarRowAndStopsAtRowTwo) {
    Look toolbar = LookAt(t, 20, 50);
    MoveTo(t, 20, 50);
    EXPECT_TRUE(Shows(t, 20, 50, Inverted(toolbar))) << "row 50 must be in reach for the toolbar";

    // Terminal row 1 lies above the screen; the range holds the pointer on
    // screen row 2.
    Look top = LookAt(t, 20, 2);
    t.Write(SgrMouse(kMove, Col(20), 1));
    EXPECT_TRUE(Shows(t, 20, 2, Inverted(top)));
    EXPECT_TRUE(Shows(t, 20, 50, toolbar));
}

// Over SSH and in tmux a click comes in one read; it must not trip the
// pointer up.
TEST_F(MenuMouse, AClickAndADragInOneReadEndWhereTheMouseIs) {
    Look target = LookAt(t, 31, 12);
    t.Write(SgrMouse(kLeftButton, Col(30), Row50(12)) + SgrMouse(kLeftDrag, Col(31), Row50(12)) +
            SgrMouse(kLeftButton, Col(31), Row50(12), false));
    EXPECT_TRUE(Shows(t, 31, 12, Inverted(target)));
    EXPECT_TRUE(Shows(t, kCol, kRow, plain));
}

// Esc starts the way out with HideMouse and a pause of line feeds over the
// unchanged menu screen: the pointer is gone while the screen still stands.
TEST_F(MenuMouse, HiddenWhileTheProgramHidesIt) {
    t.Write(keys::kEsc);
    EXPECT_TRUE(t.WaitFor(
        [&] {
            return LookAt(t, kCol, kRow) == plain &&
                   t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT";
        },
        "the menu screen without the pointer"));
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0));
}

} // namespace
