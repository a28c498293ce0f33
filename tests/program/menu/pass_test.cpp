// The menu loop's pass: arrows, Space, Enter, Esc and other keys; clicks on
// the toolbar and in the box; the highlight following the pointer.
#include "program/menu/tables.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"
#include "tests/program/menu/menu_fixture.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace program;

namespace {

constexpr uint8_t kEsc = 27, kEnter = 13, kSpace = 32, kTab = 9, kBackspace = 8, kCtrlL = 12;
constexpr uint8_t kLeft = 'K', kRight = 'M', kUp = 'H', kDown = 'P';
constexpr uint8_t kPgUp = 73, kHome = 71, kF1 = 59;

// One input of a case, at `ms` after the case's menu screen stood. Mouse
// positions are 1-based screen cells.
struct Input {
    enum Kind { Key, Extended, Mouse, Wheel } kind;
    int a = 0, b = 0, buttons = 0;
    uint64_t ms = 10;
};

Input K(uint8_t code, uint64_t ms = 10) {
    return {Input::Key, code, 0, 0, ms};
}
Input X(uint8_t scan, uint64_t ms = 10) {
    return {Input::Extended, scan, 0, 0, ms};
}
Input Move(int col, int row, uint64_t ms = 10) {
    return {Input::Mouse, col, row, 0, ms};
}
Input Press(int col, int row, uint64_t ms = 10) {
    return {Input::Mouse, col, row, 1, ms};
}
Input Wheel(int notches, uint64_t ms = 10) {
    return {Input::Wheel, notches, 0, 0, ms};
}

struct Case {
    const char* what;
    int menu, select;
    std::vector<Input> inputs;
    int wantMenu, wantSelect;
    Runs wantRuns = {};
};

// A click: press and release in one read, as a terminal over SSH sends it.
std::vector<Input> Click(int col, int row, uint64_t ms = 10) {
    return {Press(col, row, ms), Move(col, row, ms)};
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Keys
        {"Left on Information opens Feature VGA Art", 1, 2, {X(kLeft)}, 3, 1},
        {"Right on Feature VGA Art opens Information", 3, 5, {X(kRight)}, 1, 1},
        {"Right on Information opens Logos", 1, 3, {X(kRight)}, 2, 1},
        {"Left on Logos opens Information", 2, 6, {X(kLeft)}, 1, 1},
        {"Up on entry 1 of Logos wraps to entry 7", 2, 1, {X(kUp)}, 2, 7},
        {"Down on entry 8 of Feature VGA Art wraps to entry 1", 3, 8, {X(kDown)}, 3, 1},
        {"Down moves one entry", 1, 1, {X(kDown)}, 1, 2},
        {"Up moves one entry", 2, 4, {X(kUp)}, 2, 3},
        {"Space runs the selected entry", 1, 2, {K(kSpace)}, 1, 2, {{1, 2}}},
        {"Enter runs the selected entry", 2, 5, {K(kEnter)}, 2, 5, {{2, 5}}},
        {"other keys and both codes of other extended keys do nothing",
         1,
         2,
         {K('a'), K(kTab), K(kBackspace), K(kCtrlL), K('K'), X(kPgUp), X(kHome), X(kF1), X(kEsc),
          X(kEnter), X(kSpace)},
         1,
         2},
        // Clicks in the box run the selected entry, wherever they land; one
        // on an entry's row has moved the highlight there first.
        {"a click on the top-left corner", 1, 2, Click(28, 32), 1, 2, {{1, 2}}},
        {"a click on the bottom-right corner", 1, 2, Click(52, 40), 1, 2, {{1, 2}}},
        {"a click on the empty row between two entries", 1, 1, Click(40, 35), 1, 1, {{1, 1}}},
        // A click on an entry's row runs that entry, the highlight moved
        // there first: also when the terminal sends the move and the press
        // in one read, and when the arrows moved the highlight away.
        {"a click on another entry's row runs that entry", 1, 1, Click(40, 36), 1, 2, {{1, 2}}},
        {"a click on an entry's row the arrows moved the highlight from runs that entry",
         1,
         1,
         {Move(40, 36, 10), X(kDown, 100), X(kDown, 200), Press(40, 36, 300), Move(40, 36, 300)},
         1,
         2,
         {{1, 2}}},
        {"a click one column left of the box", 1, 1, Click(27, 34), 1, 1},
        {"a click one row below the box", 1, 1, Click(40, 41), 1, 1},
        // The toolbar
        {"a click on the first column of Logos", 1, 1, Click(36, 50), 2, 1},
        {"a click on the last column of Logos", 1, 2, Click(40, 50), 2, 1},
        {"a click one column left of Logos", 1, 2, Click(35, 50), 1, 2},
        {"a click one column right of Logos", 1, 2, Click(41, 50), 1, 2},
        {"a click on the first column of Feature VGA Art", 1, 1, Click(45, 50), 3, 1},
        {"a click on the last column of Feature VGA Art", 2, 3, Click(59, 50), 3, 1},
        {"a click one column left of Feature VGA Art", 1, 1, Click(44, 50), 1, 1},
        {"a click one column right of Feature VGA Art", 1, 1, Click(60, 50), 1, 1},
        {"a click on Information from Feature VGA Art", 3, 4, Click(25, 50), 1, 1},
        {"a click on the open menu's own title", 1, 3, Click(20, 50), 1, 3},
        {"a click on the open menu's own last title column", 3, 6, Click(59, 50), 3, 6},
        {"a button held on another title switches once",
         1,
         2,
         {Press(36, 50, 10), Move(36, 50, 600)},
         2,
         1},
        // The highlight follows the pointer.
        {"pointing at an entry's row", 1, 1, {Move(40, 36)}, 1, 2},
        {"pointing at an entry's row on the frame column x1", 1, 1, {Move(28, 38)}, 1, 3},
        {"pointing at an entry's row on the frame column x2", 1, 1, {Move(52, 38)}, 1, 3},
        {"pointing beside the box", 1, 1, {Move(27, 36)}, 1, 1},
        {"pointing at an empty row", 1, 2, {Move(40, 37)}, 1, 2},
        {"pointing at the frame row", 1, 2, {Move(40, 32)}, 1, 2},
        {"arrows move the highlight away from a resting pointer",
         1,
         1,
         {Move(40, 36, 10), X(kDown, 100), X(kDown, 200)},
         1,
         1},
        {"moving along the row takes the highlight back",
         1,
         1,
         {Move(40, 36, 10), X(kDown, 100), Move(41, 36, 200)},
         1,
         2},
        // The wheel moves the highlight as Up and Down do, a notch an entry,
        // also away from an entry the pointer rests on.
        {"a notch down", 1, 1, {Wheel(1)}, 1, 2},
        {"two notches up from entry 1 wrap to entry 2 of 3", 1, 1, {Wheel(-2)}, 1, 2},
        {"a notch down with the pointer resting on entry 2",
         1,
         1,
         {Move(40, 36, 10), Wheel(1, 100)},
         1,
         3},
        // Both arrive while the pass before draws the Logos box: the next
        // pass finds them together.
        {"a key that came with a click is handled after it",
         1,
         1,
         {X(kRight, 10), Press(40, 30, 50), X(kDown, 50), Move(40, 30, 50)},
         2,
         2,
         {{2, 1}}},
    };
    return cases;
}

std::string Describe(const Runs& runs) {
    std::ostringstream os;
    os << "[";
    for (auto [m, k] : runs)
        os << " (" << m << ", " << k << ")";
    os << " ]";
    return os.str();
}

class MenuPassTest : public MenuScreen {
  protected:
    void Show(int m, int k) {
        currentmenu = m;
        currentselect = k;
        // No input is due while it draws: the script must not end the run.
        host.idleLimitMs = uint64_t(1) << 40;
        DrawMainMenu();
        host.idleLimitMs = 1000;
        start = host.now;
    }
    void Give(const Input& in) {
        switch (in.kind) {
        case Input::Key:
            host.Key(uint8_t(in.a), At(in.ms));
            break;
        case Input::Extended:
            host.Extended(uint8_t(in.a), At(in.ms));
            break;
        case Input::Mouse:
            MouseAt(in.a, in.b, in.buttons, in.ms);
            break;
        case Input::Wheel:
            host.Wheel(in.a, At(in.ms));
            break;
        }
    }
};

// What the screen shows agrees with the menu state: the open menu's title
// white, the others grey, the selected entry highlighted.
::testing::AssertionResult ScreenShowsTheState() {
    Shot s = TakeShot(pc::CurrentFrame(), 0);
    for (int m = 1; m <= 3; ++m) {
        uint8_t want = m == currentmenu ? kTitleOpen : kTitleClosed;
        if (s.Attr(TBLOCX[m - 1], 50) != want)
            return ::testing::AssertionFailure()
                   << "title of menu " << m << " has attribute " << int(s.Attr(TBLOCX[m - 1], 50));
    }
    for (int k = 1; k <= NumSelect[currentmenu - 1]; ++k) {
        const char* label = SELStrings[currentmenu - 1][k - 1];
        int col = 40 - int(std::strlen(label)) / 2, row = y1 + 2 * k;
        uint8_t want = k == currentselect ? kHighlight : kPanelText;
        if (s.Text(col, col + int(std::strlen(label)) - 1, row) != label ||
            s.Attr(col, row) != want)
            return ::testing::AssertionFailure()
                   << "entry " << k << " of menu " << currentmenu << ": row " << row << " reads \""
                   << s.Row(row) << "\" with attribute " << int(s.Attr(col, row));
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MenuPassTest, KeysClicksAndPointingChangeTheMenuStateAsTheyShould) {
    ForEachCase(Cases(), [&](const Case& c) {
        Show(c.menu, c.select);
        handlerRuns.clear();
        for (const Input& in : c.inputs)
            Give(in);
        RunPasses();
        EXPECT_EQ(done, 0);
        EXPECT_EQ(currentmenu, c.wantMenu);
        EXPECT_EQ(currentselect, c.wantSelect);
        EXPECT_EQ(handlerRuns, c.wantRuns) << "handlers ran for " << Describe(handlerRuns) << ", "
                                           << Describe(c.wantRuns) << " expected";
        EXPECT_TRUE(ScreenShowsTheState());
        // The next case starts with the pointer out of the way.
        MouseAt(2, 3, 0, host.now - start + 1);
        RunPasses();
    });
}

// A click on an entry runs that entry whenever it comes: while the menu is
// erased or zooms open after Right, while a handler's redraw of the menu
// screen runs, right after a key. The pass after such a drawing finds the
// pointer's move and the press together; it must never run the entry that
// was highlighted before.
TEST_F(MenuPassTest, AClickRunsTheEntryUnderThePointerInEveryPhaseOfTheMenu) {
    struct Phase {
        const char* what;
        int menu, select;
        std::vector<Input> before;
        int row; // the row clicked, at column 40
        Runs want;
    };
    const Phase phases[] = {
        // Logos entry 3 stands on row 34; Member Listing on row 38.
        {"after Right, on Logos entry 3", 1, 1, {X(kRight, 10)}, 34, {{2, 3}}},
        {"after a handler returns, on Member Listing", 1, 1, {K(kEnter, 10)}, 38, {{1, 1}, {1, 3}}},
        {"after Down, on Member Listing", 1, 1, {X(kDown, 10)}, 38, {{1, 3}}},
    };
    // The erase takes 150 ms and the zoom about as long again: every 10 ms
    // of both and some after.
    for (const Phase& p : phases) {
        for (uint64_t at = 20; at <= 600; at += 10) {
            SCOPED_TRACE(std::string(p.what) + ", clicked at " + std::to_string(at) + " ms");
            Show(p.menu, p.select);
            handlerRuns.clear();
            for (const Input& in : p.before)
                Give(in);
            for (const Input& in : Click(40, p.row, at))
                Give(in);
            RunPasses();
            EXPECT_EQ(handlerRuns, p.want) << "ran " << Describe(handlerRuns);
            MouseAt(2, 3, 0, host.now - start + 1);
            RunPasses();
        }
    }
}

// mlterm and cool-retro-term report no moves, only the click: the pointer
// is where the press says before the press counts, so the click runs the
// entry it lands on, as on a PC, whose pointer moved before it clicked.
TEST_F(MenuPassTest, AClickWithNoMoveBeforeItRunsTheEntryItLandsOn) {
    host.reportsMotion = false;
    Show(1, 1);
    MouseAt(40, 36, 1, 10);
    MouseAt(40, 36, 0, 10);
    RunPasses();
    EXPECT_EQ(currentselect, 2);
    EXPECT_EQ(handlerRuns, (Runs{{1, 2}})) << "ran " << Describe(handlerRuns);
}

TEST_F(MenuPassTest, EscEndsTheLoopAfterItsPass) {
    host.Key(kEsc, At(10));
    RunPasses();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(currentmenu, 1);
    EXPECT_EQ(currentselect, 1);
}

TEST_F(MenuPassTest, AButtonHeldInTheBoxRunsTheEntryAgainEachTimeItsHandlerReturns) {
    Show(2, 3);
    MouseAt(40, 34, 1, 10); // on entry 3's row
    MouseAt(40, 34, 0, 400);
    RunPasses();
    ASSERT_GE(handlerRuns.size(), 2u) << "ran " << Describe(handlerRuns);
    for (auto run : handlerRuns)
        EXPECT_EQ(run, std::make_pair(2, 3));
    // The handler takes the 96 ms of the Logos animation each time.
    EXPECT_LE(handlerRuns.size(), 400u / 96 + 1);
}

TEST_F(MenuPassTest, AnEmptySlotRunsNothing) {
    Action[0][1] = nullptr;
    Show(1, 2);
    host.Key(kEnter, At(10));
    MouseAt(40, 36, 1, 20); // on entry 2's row
    MouseAt(40, 36, 0, 20);
    RunPasses();
    EXPECT_TRUE(handlerRuns.empty()) << "ran " << Describe(handlerRuns);
    EXPECT_EQ(currentselect, 2);
}

// The whole program: after "Y" the pointer reaches the toolbar on row 50.
TEST(MenuMode, TheToolbarIsInThePointersReach) {
    ScriptHost host;
    host.idleLimitMs = 500;
    host.Key('Y', 10);
    host.Mouse(35, 49, 1, 1000); // screen column 36, row 50: "Logos"
    host.Mouse(35, 49, 0, 1000);
    EXPECT_EQ(RunProgram(host), -1);
    EXPECT_EQ(currentmenu, 2);
    const Shot& s = host.frames.back();
    EXPECT_EQ(s.Attr(36, 50), kTitleOpen) << "\"Logos\" is not shown open";
    EXPECT_EQ(s.Char(26, 28), 220) << "no Logos box; row 28 reads " << s.Row(28);
}

} // namespace
