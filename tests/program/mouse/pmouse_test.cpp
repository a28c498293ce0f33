// PMOUSE and the INT 33h driver on the scripted host: pixels and cells, the
// ranges, the show level, the Mouse guard, and the terminal's clicks reaching
// the status reads.
#include "tests/support/program_test.h"
#include "tests/support/script_host.h"

#include "program/mouse/PMOUSE.h"
#include "pc/mouse_driver.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace program;

namespace {

using pc::machine;

struct Status {
    int x = 0, y = 0, button = 0;
};

Status Pixels() {
    Status s;
    GetMouseStatus(&s.x, &s.y, &s.button);
    return s;
}

Status Cells() {
    Status s;
    GetTextMouseStatus(&s.x, &s.y, &s.button);
    return s;
}

bool SameRegs(const REGPACK& a, const REGPACK& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class Pmouse : public ProgramTest<> {
  protected:
    // The driver reset, in the text mode given, as main does it.
    void Start(int mode = C80) {
        textmode(mode);
        Mouse = InitMouse();
        ASSERT_EQ(Mouse, 1);
    }
};

TEST_F(Pmouse, TextStatusIsThePixelDividedByEightPlusOne) {
    Start(C4350); // full ranges 0-639 by 0-399
    struct Case {
        int px, py, col, row;
    } cases[] = {
        {0, 0, 1, 1},    {7, 7, 1, 1},       {8, 8, 2, 2},    {15, 15, 2, 2},
        {16, 16, 3, 3},  {80, 80, 11, 11},   {8, 184, 2, 24}, {8, 376, 2, 48},
        {8, 392, 2, 50}, {631, 399, 79, 50}, {632, 0, 80, 1}, {639, 399, 80, 50},
    };
    for (const Case& c : cases) {
        SetMousePosition(c.px, c.py);
        Status p = Pixels(), t = Cells();
        EXPECT_TRUE(p.x == c.px && p.y == c.py && t.x == c.col && t.y == c.row)
            << "pixel (" << c.px << ", " << c.py << ") read back as pixel (" << p.x << ", " << p.y
            << "), cell (" << t.x << ", " << t.y << "); cell (" << c.col << ", " << c.row
            << ") expected";
    }
}

TEST_F(Pmouse, ATerminalCellBecomesItsTopLeftPixel) {
    Start(C4350);
    struct Case {
        int col, row; // 0-based cells of the emulated screen, as the host reports them
    } cases[] = {{0, 0}, {1, 2}, {40, 24}, {79, 0}, {0, 49}, {79, 49}};
    for (const Case& c : cases) {
        host.Mouse(c.col, c.row, 0);
        Status p = Pixels(), t = Cells();
        EXPECT_TRUE(p.x == 8 * c.col && p.y == 8 * c.row && t.x == c.col + 1 && t.y == c.row + 1)
            << "terminal cell (" << c.col << ", " << c.row << ") read as pixel (" << p.x << ", "
            << p.y << "), text cell (" << t.x << ", " << t.y << ")";
    }
}

TEST_F(Pmouse, ThePositionIsAlwaysClampedToTheRanges) {
    struct Case {
        const char* what;
        int mode, ymin, ymax;
        bool report; // a terminal report at (a, b), else SetMousePosition(a, b)
        int a, b;
        int col, row; // text cell expected
    } cases[] = {
        {"menu screen, mouse on row 1", C4350, 8, 392, true, 10, 0, 11, 2},
        {"menu screen, mouse on the toolbar row", C4350, 8, 392, true, 10, 49, 11, 50},
        {"menu screen, pointer set below the screen", C4350, 8, 392, false, 0, 1000, 1, 50},
        {"article viewer, mouse on row 25", C80, 8, 184, true, 79, 24, 80, 24},
        {"article viewer, mouse on row 1", C80, 8, 184, true, 0, 0, 1, 2},
        {"article viewer, pointer set above the screen", C80, 8, 184, false, -40, -40, 1, 2},
        {"range given the wrong way round", C80, 184, 8, true, 5, 24, 6, 24},
    };
    for (const Case& c : cases) {
        Start(c.mode);
        SetMouseMinMaxY(c.ymin, c.ymax);
        if (c.report)
            host.Mouse(c.a, c.b, 0);
        else
            SetMousePosition(c.a, c.b);
        Status t = Cells();
        EXPECT_TRUE(t.x == c.col && t.y == c.row)
            << c.what << ": pointer at cell (" << t.x << ", " << t.y << "), (" << c.col << ", "
            << c.row << ") expected";
    }

    // A new range takes the pointer along into it.
    Start(C4350);
    SetMousePosition(320, 300);
    SetMouseMinMaxY(8, 184);
    EXPECT_EQ(Pixels().y, 184);
}

TEST_F(Pmouse, ResetReportsTheDriverCentresHidesAndOpensTheRanges) {
    for (int mode : {C80, C4350}) {
        Start(mode);
        SetMouseMinMaxY(8, 184);
        SetMousePosition(150, 100);
        ShowMouse();
        ASSERT_TRUE(machine.pointerShown);

        EXPECT_EQ(InitMouse(), 1);
        EXPECT_EQ(reg.r_ax, 0xFFFF) << "a driver answers the reset with AX FFFFh";
        EXPECT_EQ(reg.r_bx, 3) << "the terminal's three buttons";
        EXPECT_FALSE(machine.pointerShown) << "the reset hides the pointer";
        int rows = mode == C80 ? 25 : 50;
        Status p = Pixels();
        EXPECT_TRUE(p.x == 320 && p.y == rows * 4) << "in mode " << mode << " the reset put the "
                                                   << "pointer at (" << p.x << ", " << p.y << ")";
        SetMousePosition(9999, 9999);
        p = Pixels();
        EXPECT_TRUE(p.x == 639 && p.y == rows * 8 - 1)
            << "in mode " << mode << " the full range ends at (" << p.x << ", " << p.y << ")";
        SetMousePosition(-9, -9);
        p = Pixels();
        EXPECT_TRUE(p.x == 0 && p.y == 0) << "and starts at (" << p.x << ", " << p.y << ")";
        ShowMouse();
        EXPECT_TRUE(machine.pointerShown) << "one ShowMouse after a reset shows the pointer";
    }
}

TEST_F(Pmouse, TheShowLevelCountsHidesAndNeverRisesAboveZero) {
    Start();
    EXPECT_FALSE(machine.pointerShown) << "hidden after the reset";
    ShowMouse();
    EXPECT_TRUE(machine.pointerShown);

    HideMouse();
    HideMouse();
    ShowMouse();
    EXPECT_FALSE(machine.pointerShown) << "two hides need two shows";
    ShowMouse();
    EXPECT_TRUE(machine.pointerShown);

    ShowMouse(); // surplus: already at level 0
    HideMouse();
    EXPECT_FALSE(machine.pointerShown) << "a surplus show must not be saved up";
    ShowMouse();
    EXPECT_TRUE(machine.pointerShown);

    InitMouse();
    EXPECT_FALSE(machine.pointerShown) << "the reset hides, whatever the level was";
    ShowMouse();
    ShowMouse();
    HideMouse();
    EXPECT_FALSE(machine.pointerShown);
}

TEST_F(Pmouse, WithMouseZeroNoOperationCallsTheDriverOrTouchesItsParameters) {
    Start();
    SetMousePosition(100, 50);
    host.Mouse(3, 4, 1); // a button down, to be sure nothing reads it
    Mouse = 0;
    reg.r_si = 0x1234;
    const REGPACK before = reg;
    const pc::mouse::Driver driver = pc::mouse::State();

    int x = 11, y = 22, b = 33;
    GetMouseStatus(&x, &y, &b);
    EXPECT_TRUE(x == 11 && y == 22 && b == 33)
        << "GetMouseStatus wrote " << x << ", " << y << ", " << b;
    GetTextMouseStatus(&x, &y, &b);
    EXPECT_TRUE(x == 11 && y == 22 && b == 33)
        << "GetTextMouseStatus wrote " << x << ", " << y << ", " << b;
    GetMouseWheel(&x);
    EXPECT_EQ(x, 11);
    ShowMouse();
    HideMouse();
    HideMouse();
    SetMousePosition(0, 0);
    SetMouseMinMaxY(0, 10);

    EXPECT_TRUE(SameRegs(reg, before)) << "an operation loaded the register record";
    EXPECT_FALSE(machine.pointerShown);
    const pc::mouse::Driver& now = pc::mouse::State();
    EXPECT_TRUE(now.x == driver.x && now.y == driver.y && now.showLevel == driver.showLevel &&
                now.minY == driver.minY && now.maxY == driver.maxY)
        << "the driver was called";

    // InitMouse does not look at Mouse: it resets the driver all the same.
    EXPECT_EQ(InitMouse(), 1);
    EXPECT_EQ(reg.r_ax, 0xFFFF);
    EXPECT_EQ(pc::mouse::State().x, 320) << "the reset did not reach the driver";
    EXPECT_EQ(Mouse, 0) << "InitMouse leaves storing its result to the caller";
}

TEST_F(Pmouse, WithoutADriverTheResetComesBackUntouched) {
    host.hasMouse = false;
    reg.r_ax = 7;
    reg.r_bx = 0xBEEF;
    reg.r_cx = 0x1111;
    EXPECT_EQ(InitMouse(), 0);
    EXPECT_EQ(reg.r_ax, 0) << "AX keeps the 0 InitMouse put there";
    EXPECT_TRUE(reg.r_bx == 0xBEEF && reg.r_cx == 0x1111) << "the interrupt changed registers";

    // Even an operation let through finds no driver: registers stay as they are.
    Mouse = 1;
    int x = 5, y = 6, b = 7;
    GetMouseStatus(&x, &y, &b);
    EXPECT_TRUE(x == 0x1111 && b == int16_t(0xBEEF)) << "no driver, yet status came back";
    ShowMouse();
    EXPECT_FALSE(machine.pointerShown);
}

// Over SSH and in tmux a click's press and release come in one read: the
// press must be seen by a status read before the release counts. The move
// the terminal sends before the press, in the same read, is seen by a status
// read before the press: a PC's pointer moved before it clicked.
TEST_F(Pmouse, EveryButtonChangeIsSeenByAStatusRead) {
    Start(C4350);
    host.Mouse(5, 6, 1);
    host.Mouse(5, 6, 0);
    Status moved = Cells(), first = Cells(), second = Cells();
    EXPECT_TRUE(moved.x == 6 && moved.y == 7 && moved.button == 0)
        << "read (" << moved.x << ", " << moved.y << ") button " << moved.button
        << " before the press, expected (6, 7) button 0";
    EXPECT_EQ(first.button, 1) << "the press was lost";
    EXPECT_EQ(second.button, 0);

    // A whole burst: a move, a left click with a drag in it, a right click.
    host.Mouse(3, 3, 0);
    host.Mouse(4, 4, 1);
    host.Mouse(6, 6, 1);
    host.Mouse(6, 6, 0);
    host.Mouse(7, 7, 2);
    host.Mouse(7, 7, 0);
    struct Seen {
        int col, row, button;
    } expected[] = {{5, 5, 0}, {7, 7, 1}, {8, 8, 0}, {8, 8, 2}, {8, 8, 0}, {8, 8, 0}};
    // (The move to (7, 7) the terminal reports before the right press comes
    // with the left release: it changes no button.)
    for (const Seen& e : expected) {
        Status s = Cells();
        EXPECT_TRUE(s.x == e.col && s.y == e.row && s.button == e.button)
            << "read (" << s.x << ", " << s.y << ") button " << s.button << ", expected (" << e.col
            << ", " << e.row << ") button " << e.button;
    }

    // A click that lands while the program only hides and shows the pointer
    // still waits for a status read.
    host.Mouse(9, 9, 4);
    host.Mouse(9, 9, 0);
    pc::Sync();
    HideMouse();
    ShowMouse();
    Status there = Pixels();
    EXPECT_TRUE(there.x == 72 && there.y == 72 && there.button == 0);
    EXPECT_EQ(Pixels().button, 4);
    EXPECT_EQ(Pixels().button, 0);

    // A held button reads as held on every pass.
    host.Mouse(9, 9, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Cells().button, 3);
}

// mlterm and cool-retro-term send no motion reports, only the press: the
// pointer goes where the press was made before the press counts, so the
// program sees it there first, as a PC's pointer moved before it clicked.
TEST_F(Pmouse, APressWithoutAMoveBeforeItCountsWhereItWasMade) {
    host.reportsMotion = false;
    Start(C4350);
    host.Mouse(20, 12, 1);
    host.Mouse(20, 12, 0);
    struct Seen {
        int col, row, button;
    } expected[] = {{21, 13, 0}, {21, 13, 1}, {21, 13, 0}};
    for (const Seen& e : expected) {
        Status s = Cells();
        EXPECT_TRUE(s.x == e.col && s.y == e.row && s.button == e.button)
            << "read (" << s.x << ", " << s.y << ") button " << s.button << ", expected (" << e.col
            << ", " << e.row << ") button " << e.button;
    }
    // A press where the pointer already is counts at once.
    host.Mouse(20, 12, 2);
    EXPECT_EQ(Cells().button, 2);
}

// The picture viewer has the terminal while it runs: a release made then
// never reaches the reader, and the reset that follows must not keep the
// button down. A press still waiting to be taken in is another matter.
TEST_F(Pmouse, AResetKeepsOnlyButtonsAReportStillSays) {
    Start();
    host.Mouse(10, 10, 1);
    Pixels(); // the move before the press
    ASSERT_EQ(Pixels().button, 1);
    InitMouse();
    EXPECT_EQ(Pixels().button, 0) << "a button with no report behind it stayed down";

    host.Mouse(10, 10, 2);
    pc::Sync(); // the report arrives, no status read takes it in
    InitMouse();
    Status s = Pixels();
    EXPECT_EQ(s.button, 2) << "the pending report's button was lost";
    EXPECT_TRUE(s.x == 320 && s.y == 100) << "the reset centres, the old report does not move it";
}

// The wheel's notches since the last wheel read, up negative; a status read
// forgets the older ones, so turns made while a program read the status but
// not the wheel (the logo prompt) are not saved up for the next that does.
TEST_F(Pmouse, TheWheelCountsNotchesSinceItWasLastReadOrTheStatusWas) {
    Start(C4350);
    host.Mouse(10, 10, 0);
    int notches = 99;
    GetMouseWheel(&notches);
    EXPECT_EQ(notches, 0);
    host.Wheel(1);
    host.Wheel(1);
    host.Wheel(-3);
    Cells(); // the poll that takes them in
    GetMouseWheel(&notches);
    EXPECT_EQ(notches, -1) << "two down and three up";
    GetMouseWheel(&notches);
    EXPECT_EQ(notches, 0) << "the count starts again after a read";

    host.Wheel(2);
    Cells();
    Cells(); // read the status, not the wheel
    GetMouseWheel(&notches);
    EXPECT_EQ(notches, 0) << "turns before a status read are forgotten";

    // A flood of turns is a few pages, not minutes of scrolling.
    for (int i = 0; i < 1000; ++i)
        host.Wheel(1);
    Cells();
    GetMouseWheel(&notches);
    EXPECT_EQ(notches, 32);
}

TEST_F(Pmouse, FieldsAnOperationDoesNotSetKeepThePreviousValues) {
    Start(C4350);
    host.Mouse(5, 6, 0);
    Pixels(); // the pointer there, so the press below counts at once
    SetMouseMinMaxY(8, 392);
    reg.r_si = 610;
    reg.r_di = 310;
    EXPECT_TRUE(reg.r_ax == 8 && reg.r_cx == 8 && reg.r_dx == 392);
    host.Mouse(5, 6, 2);
    int x, y, b;
    GetMouseStatus(&x, &y, &b);
    EXPECT_TRUE(reg.r_ax == 3 && reg.r_bx == 2 && reg.r_cx == 40 && reg.r_dx == 48 &&
                reg.r_si == 610 && reg.r_di == 310)
        << "after the status call: AX " << reg.r_ax << " BX " << reg.r_bx << " CX " << reg.r_cx
        << " DX " << reg.r_dx << " SI " << reg.r_si << " DI " << reg.r_di;
    HideMouse();
    EXPECT_TRUE(reg.r_ax == 2 && reg.r_bx == 2 && reg.r_cx == 40 && reg.r_dx == 48);
}

} // namespace
