// The menus in a real terminal: the arrows and SGR mouse reports switch menus
// and move the highlight, and the terminal shows it.
#include "tests/e2e/colours.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace e2e;

// SGR button codes: a move without buttons, the left button.
constexpr int kMove = 35, kLeftButton = 0;

// Text at a cell of the 80x50 screen, every character in these colours.
bool ShowsIn(const Terminal& t, int col, int row, std::string_view text, Colours c) {
    if (t.Text(Col(col), Row50(row), int(text.size())) != text) return false;
    for (int i = 0; i < int(text.size()); ++i) {
        Cell cell = t.CellAt(Col(col + i), Row50(row));
        if (!(cell.fg == c.fg) || !(cell.bg == c.bg)) return false;
    }
    return true;
}

::testing::AssertionResult WaitShows(Terminal& t, int col, int row, std::string_view text,
                                     Colours c) {
    std::ostringstream what;
    what << "\"" << text << "\" at column " << col << ", row " << row << " in " << c.fg << " on "
         << c.bg;
    return t.WaitFor([&] { return ShowsIn(t, col, row, text, c); }, what.str());
}

void MoveTo(Terminal& t, int col, int row) {
    t.Write(SgrMouse(kMove, Col(col), Row50(row)));
}

// Press and release in one write, as one read of the terminal brings them.
void ClickAt(Terminal& t, int col, int row) {
    t.Write(SgrMouse(kLeftButton, Col(col), Row50(row)) +
            SgrMouse(kLeftButton, Col(col), Row50(row), false));
}

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:"));
        t.Write("Y");
        ASSERT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kSelected));
        // The highlight shows before the menu loop's first pass, which takes
        // the pointer's place as where it starts: a move that came before
        // it is no move, as on a PC. A key the loop has answered shows that
        // it runs.
        t.Write(keys::kDown);
        ASSERT_TRUE(WaitShows(t, 34, 36, "Site Listing", kSelected));
        t.Write(keys::kUp);
        ASSERT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kSelected));
    }
    void TearDown() override {
        t.Write(keys::kEsc);
        EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0));
    }

    Terminal t{Reader()};
};

TEST_F(Menus, TheFirstScreenShowsInformationOpen) {
    EXPECT_TRUE(WaitShows(t, 20, 50, "Information", kOpenTitle));
    EXPECT_TRUE(WaitShows(t, 36, 50, "Logos", kTitle));
    EXPECT_TRUE(WaitShows(t, 45, 50, "Feature VGA Art", kTitle));
    EXPECT_TRUE(WaitShows(t, 34, 36, "Site Listing", kEntry));
    EXPECT_TRUE(WaitShows(t, 33, 38, "Member Listing", kEntry));
}

TEST_F(Menus, ArrowsSwitchMenusAndMoveTheHighlight) {
    t.Write(keys::kRight);
    ASSERT_TRUE(WaitShows(t, 33, 30, "by Krait [Opal]", kSelected)) << "Logos did not open";
    EXPECT_TRUE(WaitShows(t, 36, 50, "Logos", kOpenTitle));
    EXPECT_TRUE(WaitShows(t, 20, 50, "Information", kTitle));

    t.Write(keys::kDown);
    EXPECT_TRUE(WaitShows(t, 29, 32, "by Orrin [Velvet Vault]", kSelected));
    EXPECT_TRUE(WaitShows(t, 33, 30, "by Krait [Opal]", kEntry));

    // Up from entry 1 wraps to the last entry.
    t.Write(keys::kLeft);
    ASSERT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kSelected));
    t.Write(keys::kUp);
    EXPECT_TRUE(WaitShows(t, 33, 38, "Member Listing", kSelected));
    EXPECT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kEntry));

    // Left from the first menu opens the last; the application cursor keys
    // work as well.
    t.Write(keys::kLeftSs3);
    EXPECT_TRUE(WaitShows(t, 26, 29, "640x480x256", kSelected)) << "Feature VGA Art did not open";
    EXPECT_TRUE(WaitShows(t, 45, 50, "Feature VGA Art", kOpenTitle));
}

TEST_F(Menus, ThePointerMovesTheHighlightAndAClickOnATitleOpensItsMenu) {
    // Column 29 is the panel beside the labels, so the pointer covers none
    // of them.
    MoveTo(t, 29, 36);
    EXPECT_TRUE(WaitShows(t, 34, 36, "Site Listing", kSelected));
    EXPECT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kEntry));

    ClickAt(t, 36, 50);
    ASSERT_TRUE(WaitShows(t, 33, 30, "by Krait [Opal]", kSelected)) << "Logos did not open";
    EXPECT_TRUE(WaitShows(t, 37, 50, "ogos", kOpenTitle)) << "the pointer stands on the L";

    MoveTo(t, 27, 34);
    EXPECT_TRUE(WaitShows(t, 31, 34, "by Cinder [Apiary]", kSelected));

    ClickAt(t, 45, 50);
    EXPECT_TRUE(WaitShows(t, 26, 29, "640x480x256", kSelected)) << "Feature VGA Art did not open";
    ClickAt(t, 20, 50);
    EXPECT_TRUE(WaitShows(t, 30, 34, "Our Humble Beginning", kSelected))
        << "Information did not open";
}

// The terminal is larger than the screen (100x52 around 80x50): a click in
// the border below "Logos" is no click, though the pointer stays at the
// edge, on the toolbar.
TEST_F(Menus, AClickBelowTheScreenIsNoClick) {
    const int below = 52;
    t.Write(SgrMouse(kMove, Col(37), below));
    t.Write(SgrMouse(kLeftButton, Col(37), below) + SgrMouse(kLeftButton, Col(37), below, false));
    // Something the reader does after it, in order.
    MoveTo(t, 29, 36);
    EXPECT_TRUE(WaitShows(t, 34, 36, "Site Listing", kSelected));
    EXPECT_TRUE(ShowsIn(t, 20, 50, "Information", kOpenTitle)) << "the click below opened Logos";
}

// xterm, 80x50, as measured: the pointer rests on entry 4 of Logos, which is
// highlighted; then the move to entry 3 and the click there come in one
// write. The pointer moves onto entry 3 before the press counts, as a PC's
// did, so the click runs entry 3, not the entry that was highlighted.
TEST(MenuClick, AMoveAndAClickInOneWriteRunTheEntryClickedOn) {
    Options o = Reader();
    o.cols = 80;
    o.rows = 50; // the screen fills the terminal: terminal cells are screen cells
    Terminal t(o);
    auto shows = [&](int col, int row, std::string_view text, Colours c) {
        std::ostringstream what;
        what << "\"" << text << "\" at column " << col << ", row " << row;
        return t.WaitFor(
            [&] {
                if (t.Text(col, row, int(text.size())) != text) return false;
                for (int i = 0; i < int(text.size()); ++i) {
                    Cell cell = t.CellAt(col + i, row);
                    if (!(cell.fg == c.fg) || !(cell.bg == c.bg)) return false;
                }
                return true;
            },
            what.str());
    };
    ASSERT_TRUE(t.WaitForText("Yer' Choice:"));
    t.Write("Y");
    ASSERT_TRUE(shows(30, 34, "Our Humble Beginning", kSelected));
    t.Write(keys::kRight);
    ASSERT_TRUE(shows(33, 30, "by Krait [Opal]", kSelected)) << "Logos did not open";

    t.Write("\x1b[<35;32;36M");
    // The pointer stands on column 32, inside the label from column 28.
    ASSERT_TRUE(shows(28, 36, "by T", kSelected)) << "the pointer did not highlight entry 4";
    t.Write("\x1b[<35;35;34M\x1b[<0;35;34M\x1b[<0;35;34m");
    ASSERT_TRUE(t.WaitForText("PRESS A KEY")) << "no logo opened";
    t.Write("k");
    // Back on the menu screen, the entry that ran is the selected one. The
    // pointer goes beside the labels, on the same row.
    t.Write("\x1b[<35;29;34M");
    EXPECT_TRUE(shows(31, 34, "by Cinder [Apiary]", kSelected)) << "another entry ran\n"
                                                                << t.Dump();
    EXPECT_TRUE(shows(28, 36, "by Thessaly [Sable Wire]", kEntry));
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0));
}

} // namespace
