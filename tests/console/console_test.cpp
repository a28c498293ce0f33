// The console rules callers rely on: window, gotoxy, colour bits, cprintf's
// control bytes, wrapping and scrolling, and what textmode clears.
#include "console/console.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::machine;

std::string RowText(int y, int x0 = 1, int x1 = 80) {
    std::string s;
    for (int x = x0; x <= x1; ++x)
        s += char(pc::Cell(x, y) & 0xFF);
    return s;
}
uint8_t AttrAt(int x, int y) {
    return uint8_t(pc::Cell(x, y) >> 8);
}

class Console : public ::testing::Test {
  protected:
    void SetUp() override { pc::Reset(); }
};

TEST_F(Console, WindowOutOfRangeChangesNothing) {
    struct Case {
        int l, t, r, b;
    } rejected[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
                    {1, 1, 80, 50}, {10, 1, 9, 25}, {1, 10, 80, 9}};
    window(5, 5, 20, 10);
    gotoxy(3, 3);
    for (const Case& c : rejected) {
        window(c.l, c.t, c.r, c.b);
        const pc::Console& con = machine.con;
        EXPECT_TRUE(con.winLeft == 5 && con.winTop == 5 && con.winRight == 20 &&
                    con.winBottom == 10 && con.curX == 7 && con.curY == 7)
            << "window(" << c.l << "," << c.t << "," << c.r << "," << c.b
            << ") changed the console on a 25-row screen";
    }
    textmode(C4350);
    window(1, 26, 80, 50);
    EXPECT_EQ(machine.con.winBottom, 50) << "bottom 50 is in range on the 50-row screen";
    EXPECT_EQ(machine.con.curY, 26) << "a window taken puts the cursor at its top left";
}

TEST_F(Console, GotoxyIsWindowRelativeAndIgnoresOutside) {
    window(10, 5, 30, 15);
    gotoxy(1, 1);
    EXPECT_EQ(machine.con.curX, 10);
    EXPECT_EQ(machine.con.curY, 5);
    gotoxy(21, 11);
    EXPECT_EQ(machine.con.curX, 30);
    EXPECT_EQ(machine.con.curY, 15);
    for (auto [x, y] : {std::pair{22, 1}, {1, 12}, {0, 1}, {1, 0}, {-3, 4}}) {
        gotoxy(x, y);
        EXPECT_EQ(machine.con.curX, 30) << "gotoxy(" << x << "," << y << ") moved the cursor";
        EXPECT_EQ(machine.con.curY, 15) << "gotoxy(" << x << "," << y << ") moved the cursor";
    }
}

TEST_F(Console, ColourBits) {
    struct Step {
        bool fore;
        int color;
        uint8_t attr;
    } steps[] = {
        {true, 140, 0x8C},  // blinking light red
        {false, 7, 0xFC},   // background light grey, blink kept
        {true, 7, 0x77},    // foreground 7 stops the blinking
        {false, 8, 0x07},   // background 8 is black
        {true, 0x7F, 0x0F}, // bits 4-6 of a foreground never reach the background
        {false, 15, 0x7F},  // background takes bits 0-2 only
    };
    for (const Step& s : steps) {
        if (s.fore)
            textcolor(s.color);
        else
            textbackground(s.color);
        EXPECT_EQ(machine.con.attr, s.attr)
            << (s.fore ? "textcolor(" : "textbackground(") << s.color << ")";
    }
}

TEST_F(Console, CprintfControlBytes) {
    window(11, 3, 40, 10);
    textcolor(14);
    cprintf("abc\n");
    // LF keeps the column: the cursor is one row lower, after the text.
    EXPECT_EQ(RowText(3, 11, 13), "abc");
    EXPECT_EQ(AttrAt(11, 3), 0x0E);
    EXPECT_EQ(machine.con.curX, 14);
    EXPECT_EQ(machine.con.curY, 4);

    cprintf("\rX\b\bY\a");
    // CR to the window's left column; BS stops there and erases nothing.
    EXPECT_EQ(RowText(4, 11, 12), "Y ");
    EXPECT_EQ(machine.con.curX, 12);
    EXPECT_TRUE(machine.beep) << "BEL sounds the speaker";

    gotoxy(1, 5);
    cprintf("%c", 0);
    EXPECT_EQ(pc::Cell(11, 7), 0x0E00) << "the byte 0 is written as a cell";
    EXPECT_EQ(machine.con.curX, 12);

    // Escape sequences are the ANSI driver's business, not cprintf's.
    gotoxy(1, 6);
    cprintf("\x1b[2J");
    EXPECT_EQ(RowText(8, 11, 14), "\x1b[2J") << "cprintf interpreted an escape sequence";
    EXPECT_EQ(machine.con.curX, 15);
}

TEST_F(Console, CprintfWrapsAndScrollsTheWindowOnly) {
    for (int y = 1; y <= 25; ++y) {
        gotoxy(1, y);
        cprintf("%c", 'A' + y - 1);
    }
    window(5, 2, 8, 4);
    textbackground(1);
    cprintf("123456");
    // The right edge wraps to the window's left column, one row lower.
    EXPECT_EQ(RowText(2, 5, 8), "1234");
    EXPECT_EQ(RowText(3, 5, 8), "56  ");

    gotoxy(1, 3);
    cprintf("wxyz");
    // Writing the bottom-right cell scrolls the window at once; the new row
    // is blank in the current attribute and the cursor stays on it.
    EXPECT_EQ(RowText(2, 5, 8), "56  ");
    EXPECT_EQ(RowText(3, 5, 8), "wxyz");
    EXPECT_EQ(RowText(4, 5, 8), "    ");
    EXPECT_EQ(AttrAt(5, 4), 0x17);
    EXPECT_EQ(machine.con.curX, 5);
    EXPECT_EQ(machine.con.curY, 4);
    // Outside the window nothing moved.
    EXPECT_EQ(RowText(2, 1, 1) + RowText(3, 1, 1) + RowText(4, 1, 1) + RowText(5, 1, 1), "BCDE");
    EXPECT_EQ(RowText(2, 9, 9), " ");

    cprintf("\n");
    EXPECT_EQ(RowText(2, 5, 8), "wxyz") << "a line feed on the bottom row scrolls the window";
    EXPECT_EQ(machine.con.curY, 4);
}

TEST_F(Console, ClrscrFillsTheWindowInTheCurrentAttribute) {
    cprintf("keep");
    window(2, 2, 3, 3);
    textbackground(7);
    clrscr();
    EXPECT_EQ(pc::Cell(2, 2), 0x7720);
    EXPECT_EQ(pc::Cell(3, 3), 0x7720);
    EXPECT_EQ(pc::Cell(4, 3), pc::kBlankCell);
    EXPECT_EQ(RowText(1, 1, 4), "keep");
    EXPECT_EQ(machine.con.curX, 2);
    EXPECT_EQ(machine.con.curY, 2);
}

TEST_F(Console, TextmodeClearingRules) {
    // Mode 3 keeps what was written past the visible page, and the switch to
    // 50 rows shows it: only the font changes.
    uint8_t* v = VideoMemory();
    v[30 * 160] = 'Q';
    v[30 * 160 + 1] = 0x1E;
    gotoxy(5, 5);
    cprintf("title");
    textbackground(1);
    textmode(C4350);
    EXPECT_EQ(machine.con.rows, 50);
    EXPECT_EQ(RowText(5, 5, 9), "title");
    EXPECT_EQ(pc::Cell(1, 31), 0x1E51);
    EXPECT_EQ(machine.con.attr, machine.con.startupAttr) << "textmode gives the start-up attribute";
    EXPECT_EQ(machine.con.winBottom, 50);

    textmode(C4350);
    EXPECT_EQ(RowText(5, 5, 9), "title") << "asking for the mode in force clears nothing";

    textmode(C80);
    EXPECT_EQ(machine.con.rows, 25);
    EXPECT_EQ(RowText(5, 5, 9), "     ") << "from 50 rows mode 3 is set anew";
    EXPECT_EQ(pc::Cell(1, 31), pc::kBlankCell);
    EXPECT_EQ(machine.con.curX, 1);
    EXPECT_EQ(machine.con.curY, 1);
}

} // namespace
