// The pointer as the host draws it: a cell the frame inverts, never a byte of
// video memory; and the pointer on the menu screen of the whole program.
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
#include <vector>

using namespace program;

namespace {

using pc::machine;

// Column and row are counted from 0 here, so text column 2, row 3 comes out as "(1, 2)".
std::string Where(const Shot& s) {
    if (!s.pointerShown) return "no pointer";
    return "pointer at (" + std::to_string(s.pointerCol) + ", " + std::to_string(s.pointerRow) +
           ")";
}

class Pointer : public ProgramTest<> {};

TEST_F(Pointer, TheHostDrawsItAndVideoMemoryNeverHoldsIt) {
    textmode(C4350);
    Mouse = InitMouse();
    // The pattern, i * 7 cut to a byte, runs through all 256 values before repeating, so a cell
    // changed by drawing would stand out against the copy.
    for (int i = 0; i < pc::kVideoBytes; ++i)
        machine.video[i] = uint8_t(i * 7);
    std::vector<uint8_t> before(machine.video, machine.video + pc::kVideoBytes);

    ShowMouse();
    host.Mouse(12, 7, 0);
    int x, y, b;
    GetTextMouseStatus(&x, &y, &b);
    delay(20);
    ASSERT_FALSE(host.frames.empty());
    EXPECT_EQ(Where(host.frames.back()), "pointer at (12, 7)");
    EXPECT_EQ(std::memcmp(before.data(), machine.video, before.size()), 0)
        << "the pointer was written into video memory";

    // No mouse event comes between hide and show, so the pointer must return to the same cell.
    HideMouse();
    delay(20);
    EXPECT_EQ(Where(host.frames.back()), "no pointer") << "during a hide";
    ShowMouse();
    delay(20);
    EXPECT_EQ(Where(host.frames.back()), "pointer at (12, 7)") << "after the matching show";
}

TEST_F(Pointer, OffTheVisiblePageItIsNotDrawn) {
    textmode(C80);
    Mouse = InitMouse();
    // The range must reach past the 25-row page before the move: 0 to 399 covers 50 rows of 8
    // pixels.
    SetMouseMinMaxY(0, 399);
    // 300 / 8 is row 37 counted from 0: beyond rows 0-24, but within 0-49.
    SetMousePosition(0, 300);
    ShowMouse();
    EXPECT_FALSE(machine.pointerShown) << "row 38 of a 25-row screen";
    textmode(C4350);
    int x, y, b;
    GetMouseStatus(&x, &y, &b);
    EXPECT_TRUE(machine.pointerShown && machine.pointerRow == 37) << "back on the page at 50 rows";
}

// The last frame presented at or before virtual time t.
const Shot* FrameAt(const ScriptHost& h, uint64_t t) {
    // Frames are stored in time order, so the last match is the latest. The result is null when
    // nothing was drawn by t, and points into h.frames.
    const Shot* found = nullptr;
    for (const Shot& s : h.frames)
        if (s.at <= t) found = &s;
    return found;
}

TEST_F(Pointer, OnTheMenuScreenItFollowsTheMouseFromRowTwoToTheToolbar) {
    host.Key('Y');
    host.Mouse(30, 20, 0, 1000);
    host.Mouse(10, 49, 0, 1500); // the toolbar row
    host.Mouse(10, 0, 0, 1700);  // above the range: held on row 2
    host.Key(27, 2000);
    ASSERT_EQ(RunProgram(host), 0);

    // Each time is 1 ms before the next scripted event, so the frame shows where the previous
    // event left the pointer. The move to row 0 at 1700 is expected as row 1.
    struct Expect {
        uint64_t t;
        const char* what;
        std::string where;
    } expected[] = {
        {999, "placed by main at text column 2, row 3", "pointer at (1, 2)"},
        {1499, "under the mouse", "pointer at (30, 20)"},
        {1699, "on the toolbar row", "pointer at (10, 49)"},
        {1999, "held on row 2", "pointer at (10, 1)"},
    };
    for (const Expect& e : expected) {
        const Shot* s = FrameAt(host, e.t);
        ASSERT_TRUE(s) << "nothing drawn by " << e.t << " ms";
        EXPECT_EQ(s->rows, 50);
        EXPECT_EQ(Where(*s), e.where) << "at " << e.t << " ms, " << e.what;
    }
    ASSERT_TRUE(host.finished);
    EXPECT_EQ(Where(host.last), "no pointer") << "on the farewell screen";
}

TEST_F(Pointer, WithoutADriverNoFrameShowsAPointer) {
    // Set before the program starts and looks for a driver. The script still sends a move with a
    // button down, which must not bring up a pointer.
    host.hasMouse = false;
    host.Key('Y');
    host.Mouse(30, 20, 1, 1000);
    host.Key(27, 2000);
    ASSERT_EQ(RunProgram(host), 0);
    EXPECT_EQ(Mouse, 0);
    for (const Shot& s : host.frames)
        ASSERT_EQ(Where(s), "no pointer") << "at " << s.at << " ms";
}

} // namespace
