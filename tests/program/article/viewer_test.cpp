// The article viewer on the scripted host: what it opens with, how keys, the
// bar's words and the strip scroll it, and every way back to the menu
// screen.
#include "program/article/article.h"
#include "pc/keyboard.h"
#include "program/article/datafile.h"
#include "program/menu/menu.h"
#include "program/mouse/PMOUSE.h"
#include "pc/mouse_driver.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"
#include "tests/program/article/fixture.h"
#include "tests/support/menu_screen.h"
#include "tests/support/program_test.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace program;

namespace {

// These are the key bytes the tests type. All four close the viewer, as
// EveryWayOutReturnsToTheMenuScreen checks.
constexpr uint8_t kEsc = 27, kEnter = 13, kSpace = 32, kCtrlL = 12;
using keyboard::kUp, keyboard::kDown, keyboard::kPgUp, keyboard::kPgDn, keyboard::kHome,
    keyboard::kEnd;
// Each button is one bit, so a report can hold several at once: kLeft | kRight is 3, the value
// with which "another button joins" ends a drag.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
// The character occurs neither in the numbered lines nor in a percentage, so finding it in either
// marked cell means that the mark is still standing.
constexpr uint8_t kMark = '#';

// A scripted host that scribbles on the text window and the percentage at
// given times, so a test can tell whether the viewer drew over them.
class MarkingHost : public ScriptHost {
  public:
    // Times must be added in rising order, because WaitInput looks only at the front of the list.
    void MarkAt(uint64_t at) { marks_.push_back(at); }

    // The scripted wait runs first, and then each mark whose time has come by `now` is written
    // straight into the text cells. The marks go in after the wait, so whatever the viewer draws
    // in answer to later input lands on top of them.
    bool WaitInput(int timeoutMs, std::vector<InputEvent>& events) override {
        bool got = ScriptHost::WaitInput(timeoutMs, events);
        while (!marks_.empty() && marks_.front() <= now) {
            marks_.erase(marks_.begin());
            // A cell is the character in the low byte and the attribute in the high byte. Column 1
            // of row 5 is the first cell of the text window, and column 72 of row 3 is the last
            // digit of the percentage.
            pc::SetCell(1, 5, uint16_t(kMark | 0x4E00));
            pc::SetCell(72, 3, uint16_t(kMark | 0x4E00));
        }
        return got;
    }

  private:
    std::vector<uint64_t> marks_;
};

// One surviving mark is enough to count, so a step passes as drawn only when the viewer has
// covered both the text and the percentage.
bool Marked(const Shot& s) {
    return s.Char(1, 5) == kMark || s.Char(72, 3) == kMark;
}

// The number is right-aligned in three columns, so zero reads "  0" and the expected strings must
// carry their leading blanks.
std::string Percent(const Shot& s) {
    return s.Text(70, 72, 3);
}

// Row 21, the window's bottom row, for an article of fixture::Lines.
std::string BottomLine(const Shot& s) {
    return s.Row(21);
}

// The menu screen is up, as the menu loop leaves it when it calls a handler;
// its box has zoomed open by 100 ms, when the scripts begin.
class Viewer : public ProgramTest<MarkingHost> {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MenuScreen();
    }

    // A fresh start for the next case of a table.
    void Again() {
        // The test framework has already run SetUp by the time a test body starts, so even the
        // first case of a table begins by tearing that down. The host is replaced here, so events
        // must be scripted after this call or they are lost with the old host.
        TearDown();
        host = MarkingHost{};
        SetUp();
    }

    void MenuScreen() {
        _setcursortype(_NOCURSOR);
        EnterMenuScreen();
    }

    // Opens the viewer on an article of `lines` numbered lines and runs it
    // until it closes. The script must close it.
    void Run(int lines, const std::string& title = "Our Humble Beginning",
             const std::string& author = "Quillon") {
        // The article reaches the viewer through the global `dfp`. A test that needs another
        // source sets `dfp` itself and calls RunWith directly.
        dfp = fixture::WithArticle(fixture::Entry(title, author, fixture::Lines(lines)));
        RunWith();
    }
    // A script that runs out while the viewer is still waiting ends in ScriptEnd. Catching it
    // turns a viewer that stays open into a test failure with row 3 as a clue, and lets the checks
    // that follow still run.
    void RunWith() {
        try {
            ShowArticle();
            delay(0); // the menu loop's next poll shows the screen
        } catch (const ScriptEnd&) {
            ADD_FAILURE() << "the viewer did not close; the screen shows row 3: "
                          << host.frames.back().Row(3);
        }
    }

    // The last frame drawn by then.
    Shot At(uint64_t t) const {
        // Frames are stored in the order they were drawn, so the last match wins, even among
        // several with the same time. If nothing was drawn by `t`, the result is a default Shot.
        Shot s;
        for (const Shot& f : host.frames)
            if (f.at <= t) s = f;
        return s;
    }

    // A click: press and release in the same read.
    void Click(int col, int row, uint64_t at, int buttons = kLeft) {
        // Tests give cells counted from 1, as the screen helpers do, while the host's mouse
        // reports count from 0.
        host.Mouse(col - 1, row - 1, buttons, at);
        host.Mouse(col - 1, row - 1, 0, at);
    }
    // The button stays down until the script sends another mouse report, which is what the
    // held-button and drag tests rely on.
    void Press(int col, int row, uint64_t at, int buttons = kLeft) {
        host.Mouse(col - 1, row - 1, buttons, at);
    }

    void ExpectMenuScreen() {
        const Shot& s = host.frames.back();
        EXPECT_EQ(s.rows, 50) << "the menu screen is 80x50";
        EXPECT_NE(s.Row(25).find("Press ESC to QUIT"), std::string::npos)
            << "row 25 reads: " << s.Row(25);
        // The pointer's range is checked only when the program has a mouse, so the same check
        // serves WithoutAMouseTheKeysStillScroll.
        if (Mouse) {
            // The limits are in pixels with eight to a row: 8 / 8 = 1 is the second row, and 392 /
            // 8 = 49 is the fiftieth, where the toolbar is. A limit left over from the 25-row
            // screen would keep the pointer off the toolbar.
            EXPECT_EQ(pc::mouse::State().minY, 8);
            EXPECT_EQ(pc::mouse::State().maxY, 392) << "the pointer cannot reach the toolbar";
        }
        EXPECT_EQ(currentmenu, 1);
        EXPECT_EQ(currentselect, 1);
        int row = 0;
        // The search stops at the first row that holds the label and leaves `row` at 0 if there is
        // none. It starts at row 26, so the same words higher up do not count.
        for (int y = 26; y <= 50 && !row; ++y)
            if (s.Row(y).find("Our Humble Beginning") != std::string::npos) row = y;
        ASSERT_NE(row, 0) << "the Information menu is not open";
        // find() counts from 0 and Attr() counts columns from 1, hence the added one.
        int col = int(s.Row(row).find("Our Humble Beginning")) + 1;
        EXPECT_EQ(s.Attr(col, row), 0x7B) << "the first entry is not drawn selected";
        EXPECT_EQ(done, 0) << "the viewer ended the menu loop";
    }
};

TEST_F(Viewer, OpensWithTheHeaderTheFirstLinesAndThePercentage) {
    struct Open {
        int lines;
        std::string percent;
        int blockRow;
    };
    // The window holds 17 lines, so 17 is the longest article that fits, which opens at 100 with
    // the block on row 2. An article of 18 lines is the shortest that can scroll, and it opens at
    // 0 with the block on row 1.
    for (const Open& o :
         {Open{5, "100", 2}, Open{17, "100", 2}, Open{18, "  0", 1}, Open{200, "  0", 1}}) {
        SCOPED_TRACE(std::to_string(o.lines) + " lines");
        Again();
        host.Key(kEsc, 100);
        Run(o.lines);
        // The frame is taken just before Esc at 100, while the viewer is still up.
        Shot s = At(99);
        ASSERT_EQ(s.rows, 25);
        // The title field is columns 32 to 62, 31 cells. The 20 characters of the title and 11
        // blanks fill it, which shows that the viewer clears the rest of the field.
        EXPECT_EQ(s.Text(32, 62, 3), "Our Humble Beginning" + std::string(11, ' '));
        EXPECT_EQ(s.Text(32, 62, 2), "Quillon" + std::string(24, ' '));
        EXPECT_EQ(s.Text(24, 30, 2), "Author:") << "the frame's label is untouched";
        EXPECT_EQ(Percent(s), o.percent);
        EXPECT_EQ(s.Attr(70, 3), 0x0F);
        EXPECT_EQ(s.Char(80, o.blockRow), 0xDB) << "the block is on row " << o.blockRow;
        // The block is on row 1 or row 2, so 3 - blockRow names the other one, which must be
        // empty.
        EXPECT_EQ(s.Char(80, 3 - o.blockRow), ' ');
        EXPECT_EQ(s.Attr(80, o.blockRow), 0x00) << "the strip is black on black";
        // Window rows past the end of a short article must be blank: with 5 lines, screen rows 5
        // to 9 hold text and rows 10 to 21 nothing.
        int shown = o.lines < 17 ? o.lines : 17;
        for (int r = 1; r <= 17; ++r) {
            std::string want = r <= shown ? "line " + std::to_string(r) : "";
            EXPECT_EQ(s.Row(4 + r), want) << "screen row " << 4 + r;
        }
        EXPECT_EQ(s.Attr(1, 5), 0x0F) << "text is white on black";
        EXPECT_NE(s.Row(23).find("ESC to Quit"), std::string::npos) << "row 23: " << s.Row(23);
        EXPECT_EQ(pc::mouse::State().maxY, 392) << "back on the menu screen";
    }
}

TEST_F(Viewer, OnlyLowerCaseLettersOfTheHeaderAreMagenta) {
    host.Key(kEsc, 100);
    // The characters sit on the edges of the range 'a' to 'z': '`' comes just before 'a' and '{'
    // just after 'z'. An upper-case letter, a digit, a blank and a byte above 127 cover the rest.
    Run(3, "aZ 9z.\xB0{", "`ab");
    Shot s = At(99);
    const std::string title = "aZ 9z.\xB0{";
    // The loop runs over the whole 31-cell field, so the padding after the title is checked too:
    // blanks take the colour of the non-letters.
    for (int i = 0; i < 31; ++i) {
        // The cast keeps 0xB0 positive where char is signed; otherwise it would not compare equal
        // to the cell's character.
        unsigned char c = i < int(title.size()) ? (unsigned char)title[size_t(i)] : ' ';
        int want = c >= 'a' && c <= 'z' ? 0x05 : 0x0D;
        EXPECT_EQ(s.Attr(32 + i, 3), want) << "title character " << i << " '" << c << "'";
        EXPECT_EQ(s.Char(32 + i, 3), c);
    }
    EXPECT_EQ(s.Attr(32, 2), 0x0D) << "'`' is no letter";
    EXPECT_EQ(s.Attr(33, 2), 0x05);
    EXPECT_EQ(s.Attr(34, 2), 0x05);
}

// One input and what the screen shows after it: the window's bottom line,
// the percentage, and whether the step drew at all.
struct Step {
    const char* what;
    enum { Key, Extended, ClickAt, Wheel } kind;
    int a = 0, b = 0; // key or scan code; or the clicked cell; or the wheel's notches
    int bottomLine = 0;
    std::string percent;
    // False means that the input must leave the screen as it was, so RunSteps expects the marks to
    // survive it.
    bool draws = true;
};

class ViewerSteps : public Viewer {
  protected:
    // All input is scripted first, the viewer runs once, and the recorded frames are checked
    // afterwards. Steps are 100 ms apart: the first has its marks at 70, its input at 100 and its
    // check at 140, before the next marks at 170. Each step goes on from where the one before it
    // stopped, so the order of a table matters.
    void RunSteps(int lines, const std::vector<Step>& steps) {
        uint64_t t = 100;
        for (const Step& st : steps) {
            host.MarkAt(t - 30);
            if (st.kind == Step::Key)
                host.Key(uint8_t(st.a), t);
            else if (st.kind == Step::Extended)
                host.Extended(uint8_t(st.a), t);
            else if (st.kind == Step::Wheel)
                host.Wheel(st.a, t);
            else
                Click(st.a, st.b, t);
            t += 100;
        }
        host.Key(kEsc, t);
        Run(lines);
        // The last visible line of a short article is above the window's bottom row: 5 lines end
        // on row 9, while 17 or more reach row 21.
        const int bottomRow = 4 + (lines < 17 ? lines : 17);
        t = 100;
        for (const Step& st : steps) {
            SCOPED_TRACE(st.what);
            Shot s = At(t + 40);
            EXPECT_EQ(s.Row(bottomRow), "line " + std::to_string(st.bottomLine));
            // Where nothing was drawn the mark stands on the last digit.
            std::string percent = st.percent;
            // The mark covers the third character, so "  0" is expected as "  #" and "100" as
            // "10#".
            if (!st.draws) percent[2] = kMark;
            EXPECT_EQ(Percent(s), percent);
            EXPECT_EQ(Marked(s), !st.draws) << (st.draws ? "nothing was drawn" : "it drew");
            t += 100;
        }
    }
};

TEST_F(ViewerSteps, KeysStepByLineAndPageAndStopAtBothEnds) {
    RunSteps(200, {
                      {"Up at the top", Step::Extended, kUp, 0, 17, "  0", false},
                      {"PgUp at the top", Step::Extended, kPgUp, 0, 17, "  0", false},
                      {"Home at the top", Step::Extended, kHome, 0, 17, "  0", false},
                      {"Down", Step::Extended, kDown, 0, 18, "  9"},
                      {"Up back to the top", Step::Extended, kUp, 0, 17, "  0"},
                      {"PgDn", Step::Extended, kPgDn, 0, 33, " 16"},
                      {"PgUp", Step::Extended, kPgUp, 0, 17, "  0"},
                      {"Down", Step::Extended, kDown, 0, 18, "  9"},
                      {"Down", Step::Extended, kDown, 0, 19, "  9"},
                      {"PgUp near the top stops at 17", Step::Extended, kPgUp, 0, 17, "  0"},
                      {"End", Step::Extended, kEnd, 0, 200, "100"},
                      {"Down at the end", Step::Extended, kDown, 0, 200, "100", false},
                      {"PgDn at the end", Step::Extended, kPgDn, 0, 200, "100", false},
                      {"End at the end", Step::Extended, kEnd, 0, 200, "100", false},
                      {"Up", Step::Extended, kUp, 0, 199, " 99"},
                      {"PgDn near the end stops at lastline", Step::Extended, kPgDn, 0, 200, "100"},
                      {"PgUp", Step::Extended, kPgUp, 0, 184, " 92"},
                      {"Home", Step::Extended, kHome, 0, 17, "  0"},
                      {"Left is no key of the viewer", Step::Extended, 75, 0, 17, "  0", false},
                      {"a letter is no key of the viewer", Step::Key, 'x', 0, 17, "  0", false},
                  });
}

TEST_F(ViewerSteps, AnEighteenLineArticleIsAtZeroOrAHundred) {
    RunSteps(18, {
                     {"Down", Step::Extended, kDown, 0, 18, "100"},
                     {"Up", Step::Extended, kUp, 0, 17, "  0"},
                     {"End", Step::Extended, kEnd, 0, 18, "100"},
                     {"PgUp", Step::Extended, kPgUp, 0, 17, "  0"},
                 });
}

TEST_F(ViewerSteps, AShortArticleDrawsNothingForAnyStep) {
    RunSteps(5, {
                    {"Up", Step::Extended, kUp, 0, 5, "100", false},
                    {"Down", Step::Extended, kDown, 0, 5, "100", false},
                    {"Home", Step::Extended, kHome, 0, 5, "100", false},
                    {"End", Step::Extended, kEnd, 0, 5, "100", false},
                    {"PgUp", Step::Extended, kPgUp, 0, 5, "100", false},
                    {"PgDn", Step::Extended, kPgDn, 0, 5, "100", false},
                    {"DOWN", Step::ClickAt, 55, 23, 5, "100", false},
                    {"the strip's row 2", Step::ClickAt, 80, 2, 5, "100", false},
                });
    // For an article shorter than the window, `currentline` is the article's own last line, and no
    // step may push it up to 17.
    EXPECT_EQ(currentline, 5);
}

TEST_F(ViewerSteps, TheBarsWordsAndTheStripScroll) {
    // Both ends of each word are clicked, and then the cells just outside them, to pin the active
    // columns to 52-53 for UP and 55-58 for DOWN. On the strip, row 3 steps one line, while row 2
    // pages when the block is on row 1: 18 + 16 = 34, which shows 17.
    RunSteps(200, {
                      {"DOWN, first column", Step::ClickAt, 55, 23, 18, "  9"},
                      {"DOWN, last column", Step::ClickAt, 58, 23, 19, "  9"},
                      {"UP, first column", Step::ClickAt, 52, 23, 18, "  9"},
                      {"UP, last column", Step::ClickAt, 53, 23, 17, "  0"},
                      {"UP at the top", Step::ClickAt, 52, 23, 17, "  0", false},
                      {"column 80, row 3", Step::ClickAt, 80, 3, 18, "  9"},
                      {"the '/' between UP and DOWN", Step::ClickAt, 54, 23, 18, "  9", false},
                      {"column 59, after DOWN", Step::ClickAt, 59, 23, 18, "  9", false},
                      {"column 51, before UP", Step::ClickAt, 51, 23, 18, "  9", false},
                      {"column 41, after ESC", Step::ClickAt, 41, 23, 18, "  9", false},
                      {"column 79, row 2", Step::ClickAt, 79, 2, 18, "  9", false},
                      {"the strip below the block pages down", Step::ClickAt, 80, 2, 34, " 17"},
                      {"a click in the text", Step::ClickAt, 40, 10, 34, " 17", false},
                  });
}

// Three lines a notch, as Up and Down step them: they stop at both ends.
TEST_F(ViewerSteps, TheWheelScrollsThreeLinesANotch) {
    RunSteps(200, {
                      {"a notch down", Step::Wheel, 1, 0, 20, " 10"},
                      {"two notches down in one report", Step::Wheel, 2, 0, 26, " 13"},
                      {"a notch up", Step::Wheel, -1, 0, 23, " 11"},
                      {"five notches up stop at the top", Step::Wheel, -5, 0, 17, "  0"},
                      {"a notch up at the top", Step::Wheel, -1, 0, 17, "  0", false},
                  });
}

// No pause on a held DOWN: the line steps come as fast as the loop passes,
// many to each 100 ms pause of the strip.
TEST_F(Viewer, AHeldButtonOnDownScrollsEveryPassWithoutPause) {
    Press(55, 23, 100);
    // The release comes long after the end should have been reached, so it cannot be what stops
    // the scrolling.
    host.Mouse(54, 22, 0, 30000);
    host.Key(kEsc, 30100);
    Run(200);
    const Shot* end = nullptr;
    // Frames of the 50-row menu screen are skipped, and the first viewer frame at 100 per cent
    // gives the time at which the last line came up.
    for (const Shot& f : host.frames)
        if (!end && f.rows == 25 && Percent(f) == "100") end = &f;
    ASSERT_NE(end, nullptr) << "the held button never reached the end";
    EXPECT_LT(end->at - 100, 183u * 10) << "183 lines took " << end->at - 100 << " ms";
    EXPECT_EQ(currentline, 200);
}

TEST_F(Viewer, AHeldButtonOnTheStripPagesDownEvery100Ms) {
    // Pages fall at 1000, 1100, 1200 and 1300 and bring the bottom line to 33, 49, 65 and 81,
    // hence 16, 24, 32 and 40 per cent.
    Press(80, 2, 1000);
    host.Mouse(79, 1, 0, 1350); // released during the pause after the fourth page
    host.Key(kEsc, 2000);
    Run(200);
    EXPECT_EQ(Percent(At(999)), "  0");
    EXPECT_EQ(Percent(At(1050)), " 16");
    EXPECT_EQ(Percent(At(1099)), " 16") << "the second page came before the pause ended";
    EXPECT_EQ(Percent(At(1150)), " 24");
    EXPECT_EQ(Percent(At(1250)), " 32");
    EXPECT_EQ(Percent(At(1350)), " 40");
    EXPECT_EQ(Percent(At(1999)), " 40") << "pages went on after the release";
    EXPECT_EQ(currentline, 81);
}

// The pointer cannot reach row 1, so at the end of a long article a press on
// the block begins a drag that can change nothing; it lasts while the
// buttons stay as they were and the pointer stays on row 2, in any column.
TEST_F(Viewer, AtTheEndAPressOnTheBlockDragsUntilTheButtonsOrTheRowChange) {
    struct Ending {
        const char* what;
        int col, row, buttons; // the mouse report that ends the drag
    };
    for (const Ending& e : {Ending{"released", 80, 2, 0}, Ending{"pointer leaves row 2", 80, 5, 1},
                            Ending{"another button joins", 40, 2, 3}}) {
        SCOPED_TRACE(e.what);
        Again();
        // End puts the block on row 2, where the pointer can reach it. Only then does the press at
        // 200 begin a drag instead of a page down.
        host.Extended(kEnd, 100);
        Press(80, 2, 200);
        host.MarkAt(250);
        host.Extended(kUp, 300);
        // The pointer moves along row 2 with the same button down, which must not end the drag.
        Press(40, 2, 400);
        host.Mouse(e.col - 1, e.row - 1, e.buttons, 600);
        host.Mouse(e.col - 1, e.row - 1, 0, 650);
        host.Key(kEsc, 800);
        Run(200);
        EXPECT_TRUE(Marked(At(590))) << "the drag drew, or Up was read during it";
        EXPECT_EQ(Percent(At(590)), "10#");
        EXPECT_EQ(BottomLine(At(790)), "line 199") << "Up was lost";
    }
}

TEST_F(Viewer, EveryWayOutReturnsToTheMenuScreen) {
    struct Way {
        const char* what;
        int key;               // -1: none
        int col, row, buttons; // a click; buttons 0: none
    };
    for (const Way& w :
         {Way{"Esc", kEsc, 0, 0, 0}, Way{"Enter", kEnter, 0, 0, 0}, Way{"Space", kSpace, 0, 0, 0},
          Way{"Ctrl+L", kCtrlL, 0, 0, 0}, Way{"ESC on the bar", -1, 38, 23, kLeft},
          Way{"ESC's last column", -1, 40, 23, kLeft},
          Way{"ESC with the middle button", -1, 39, 23, kMiddle},
          Way{"the right button anywhere", -1, 11, 11, kRight},
          Way{"the right button on DOWN", -1, 55, 23, kRight}}) {
        SCOPED_TRACE(w.what);
        Again();
        // One step down first puts the bottom line at 18, so a closing input that also scrolled
        // would show in `currentline`. The right button on DOWN is the case most open to that.
        host.Extended(kDown, 100);
        if (w.key >= 0) host.Key(uint8_t(w.key), 200);
        if (w.buttons) Click(w.col, w.row, 200, w.buttons);
        Run(200);
        ExpectMenuScreen();
        EXPECT_EQ(currentline, 18) << "the way out scrolled";
        uint64_t closed = 0;
        // The time limit skips the menu frames drawn before the viewer opened and finds the first
        // 50-row frame from the closing input on.
        for (const Shot& f : host.frames)
            if (!closed && f.rows == 50 && f.at >= 200) closed = f.at;
        EXPECT_LT(closed, 210u) << "the viewer closed late";
    }
}

TEST_F(Viewer, AKeyWaitingWithTheClickThatClosesIsStillActedOn) {
    for (int buttons : {kLeft, kRight}) {
        SCOPED_TRACE(buttons == kLeft ? "ESC on the bar" : "the right button");
        Again();
        Click(buttons == kLeft ? 39 : 11, buttons == kLeft ? 23 : 11, 100, buttons);
        // The key has the same time as the click, so both are waiting together. No Esc is
        // scripted: the click alone must close the viewer, and PgDn must still move the bottom
        // line from 17 to 33.
        host.Extended(kPgDn, 100);
        Run(200);
        ExpectMenuScreen();
        EXPECT_EQ(currentline, 33) << "PgDn was not acted on";
        EXPECT_EQ(percent, 16);
    }
}

TEST_F(Viewer, LeftAndRightTogetherArePressAtThePointer) {
    // The right button alone closes the viewer wherever it is clicked, but together with the left
    // one it counts as an ordinary press, here on DOWN.
    Click(56, 23, 100, kLeft | kRight);
    host.Key(kEsc, 200);
    Run(200);
    EXPECT_EQ(Percent(At(150)), "  9") << "left and right on DOWN did not scroll";
    EXPECT_EQ(At(150).rows, 25) << "left and right closed the viewer";
}

TEST_F(Viewer, WithoutAMouseTheKeysStillScroll) {
    // Again() would not do here, because it replaces the host and runs SetUp in one go, and
    // `hasMouse` must be cleared between the two.
    TearDown();
    host = MarkingHost{};
    host.hasMouse = false;
    SetUp();
    host.Extended(kPgDn, 100);
    host.Key(kEsc, 200);
    Run(200);
    EXPECT_EQ(Percent(At(150)), " 16");
    EXPECT_EQ(currentline, 33);
    ExpectMenuScreen();
}

TEST_F(Viewer, ControlCharactersInTheTextShowAsGlyphs) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x1Ab" would
    // be read as one escape. The text holds a BEL, an escape sequence that clears an ANSI
    // terminal, and 0x1A, the DOS end-of-file mark, and each byte must simply fill a cell.
    const std::string text = "a\x01\x07\x1B[2J\x1A"
                             "b";
    host.Key(kEsc, 100);
    dfp = fixture::WithArticle(fixture::Entry("T", "A", text));
    RunWith();
    Shot s = At(99);
    EXPECT_EQ(s.Text(1, int(text.size()), 5), text);
    EXPECT_EQ(host.beeps, 0) << "a BEL in the text sounded";
}

TEST_F(Viewer, WhenTheArticleCannotBeFoundTheMenuScreenShowsTheReport) {
    struct Missing {
        const char* what;
        std::FILE* file;
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Only the read end is needed: fdopen turns it into a stream on which seeking fails.
    close(fds[1]);
    // A pipe cannot be positioned.
    for (const Missing& m : {Missing{"no content file", nullptr},
                             Missing{"a stream that cannot be positioned", fdopen(fds[0], "rb")}}) {
        SCOPED_TRACE(m.what);
        Again();
        dfp = m.file;
        // No key is scripted, so the viewer has to return by itself after the failed lookup.
        RunWith();
        ExpectMenuScreen();
        const Shot& s = host.frames.back();
        EXPECT_EQ(s.Row(1).substr(0, 27), "ERROR: cannot find article!") << "row 1: " << s.Row(1);
        // 0x8C is light red, 0x0C, with the blink bit 0x80 added.
        EXPECT_EQ(s.Attr(1, 1), 0x8C) << "ERROR: is blinking light red";
        EXPECT_EQ(s.Attr(8, 1), 0x0C) << "the message is light red";
        EXPECT_EQ(pc::machine.con.attr, 0x0F) << "the colour after the report is not white";
        EXPECT_EQ(lastline, 0);
        // The length is given so that exactly the 31 characters of the field are compared, without
        // relying on a terminator.
        EXPECT_EQ(std::string(Title, 31), std::string(31, ' '));
    }
}

} // namespace
