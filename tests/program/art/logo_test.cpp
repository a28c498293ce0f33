// ANSI logos and listings on the scripted host: which entry each menu
// position plays, where it ends, a key stopping it, the pulsing prompt and
// what ends it, the report for a missing entry, and logos that try to make
// the terminal do more than draw.
#include "program/art/art.h"
#include "pc/keyboard.h"
#include "tests/program/art/art_fixture.h"
#include "tests/support/table.h"

#include <vector>

using namespace program;

namespace {

using pc::machine;

constexpr uint8_t kEsc = 27;

class Logo : public ArtTest {
  protected:
    // Entry n holds "entry n" unless a test says otherwise.
    static std::string Named(int n) { return "entry " + std::to_string(n); }

    // The frames of the prompt: when each was drawn, counted from `from`,
    // and the colour of "PRESS A KEY".
    struct Step {
        uint64_t at;
        int attr;
    };
    std::vector<Step> PromptSteps(uint64_t from) const {
        std::vector<Step> steps;
        for (const Shot& s : host.frames)
            if (s.rows == 25 && s.at >= from && s.Text(35, 45, 25) == "PRESS A KEY")
                steps.push_back({s.at - from, s.Attr(35, 25)});
        return steps;
    }
    // When the menu screen came back: the first 80x50 frame from `from` on.
    uint64_t MenuBackAt(uint64_t from) const {
        for (const Shot& s : host.frames)
            if (s.rows == 50 && s.at >= from) return s.at - from;
        return UINT64_MAX;
    }
    // A fresh host with the named entries, on the menu screen.
    void AtTheMenuScreen(const ScriptHost& fresh) {
        host = fresh;
        pc::SetHost(&host);
        ResetProgramState();
        OpenDataFile(Named);
        EnterMenuScreen();
    }
    // Logo 1 of menu 2 played to its prompt: the prompt ends and the menu
    // comes back `back` ms after `start`, or (back 0) it never ends.
    void ExpectThePromptEndsAt(uint64_t start, uint64_t back) {
        host.idleLimitMs = 3000;
        bool ended = Run(ShowAAscii, 2, 1);
        if (back) {
            ASSERT_TRUE(ended) << "the prompt did not end";
            EXPECT_EQ(MenuBackAt(start), back);
        } else {
            EXPECT_FALSE(ended) << "the prompt ended after " << MenuBackAt(start) << " ms";
        }
    }
};

TEST_F(Logo, EachMenuPositionPlaysItsOwnEntry) {
    struct Case {
        int menu, select, entry;
    };
    const Case cases[] = {{1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 3, 6},
                          {2, 4, 7}, {2, 5, 8}, {2, 6, 9}, {2, 7, 10}};
    OpenDataFile(Named);
    EnterMenuScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + std::to_string(c.menu) + " entry " + std::to_string(c.select));
        host.frames.clear();
        host.Key(' ', host.now + 50);
        ASSERT_TRUE(Run(ShowAAscii, c.menu, c.select)) << "the prompt did not end on a key";
        EXPECT_EQ(article, c.entry);
        const Shot* logo = LastLogoFrame();
        ASSERT_NE(logo, nullptr) << "nothing was drawn in 80x25";
        EXPECT_EQ(logo->Row(1), Named(c.entry));
        EXPECT_EQ(machine.con.rows, 50) << "the menu screen is not back";
        EXPECT_EQ(currentmenu, c.menu);
        EXPECT_EQ(currentselect, c.select);
        EXPECT_EQ(pc::mouse::State().showLevel, 0) << "the pointer is not shown again";
        EXPECT_EQ(pc::mouse::State().minY, 8);
        EXPECT_EQ(pc::mouse::State().maxY, 392) << "the toolbar row is out of the pointer's reach";
    }
}

TEST_F(Logo, AnEntryEndsAtItsTerminatorOrTheEndOfTheFile) {
    struct Case {
        const char* name;
        std::string data; // the whole file; entry 4 starts at byte 1
        const char* row1; // what the logo leaves on row 1
    };
    const Case cases[] = {
        // In octal, so that no letter after a byte reads as a hex digit.
        {"0xFA first", std::string("\372\372after"), ""},
        {"0xFF inside", std::string("\372ab\377cd\372"), "ab"},
        {"0xFA inside", std::string("\372ab\372cd\372"), "ab"},
        {"end of the file", std::string("\372abc"), "abc"},
        {"the file ends before the entry", std::string(), ""},
    };
    ForEachCase(cases, [&](const Case& c) {
        if (dfp) std::fclose(dfp);
        OpenRaw(c.data);
        EnterMenuScreen();
        host.frames.clear();
        host.Key(' ', host.now + 50);
        ASSERT_TRUE(Run(ShowAAscii, 2, 1));
        const Shot* logo = LastLogoFrame();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->Row(1), c.row1);
        EXPECT_EQ(logo->Text(35, 45, 25), "PRESS A KEY") << "no prompt on row 25";
    });
}

TEST_F(Logo, ThePromptPulsesInItsColumnsEvery100Milliseconds) {
    // A logo that fills columns 1-79 of row 25 with 'x' in light green: the
    // prompt covers 31-33, 35-45 and 47-49 and leaves the rest.
    OpenDataFile([](int) { return std::string(24, '\n') + "\x1b[1;32m" + std::string(79, 'x'); });
    EnterMenuScreen();
    host.Key(' ', host.now + 500); // in the second cycle
    ASSERT_TRUE(Run(ShowAAscii, 2, 1));

    std::vector<Step> steps = PromptSteps(0);
    ASSERT_FALSE(steps.empty()) << "no prompt drawn";
    uint64_t start = steps[0].at;
    steps = PromptSteps(start);
    const std::vector<Step> want = {{0, 0x0F},   {100, 0x07}, {200, 0x08}, {300, 0x07},
                                    {400, 0x0F}, {500, 0x07}, {600, 0x08}, {700, 0x07}};
    ASSERT_EQ(steps.size(), want.size()) << "prompt frames drawn";
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(steps[i].at, want[i].at) << "step " << i;
        EXPECT_EQ(steps[i].attr, want[i].attr) << "step " << i << " at " << steps[i].at;
    }
    EXPECT_EQ(MenuBackAt(start), 800u) << "a key ends the wait at the end of its cycle";

    const Shot* last = LastLogoFrame();
    ASSERT_NE(last, nullptr);
    struct Expect {
        int col;
        char ch;
        int attr;
    };
    for (Expect e : {Expect{30, 'x', 0x0A},
                     {31, '.', 0x08},
                     {32, 'o', 0x07},
                     {33, 'O', 0x0F},
                     {34, 'x', 0x0A},
                     {46, 'x', 0x0A},
                     {47, 'O', 0x0F},
                     {48, 'o', 0x07},
                     {49, '.', 0x08},
                     {50, 'x', 0x0A}}) {
        EXPECT_EQ(last->Char(e.col, 25), e.ch) << "column " << e.col;
        EXPECT_EQ(last->Attr(e.col, 25), e.attr) << "column " << e.col;
    }
    EXPECT_EQ(last->Text(35, 45, 25), "PRESS A KEY");
    EXPECT_EQ(last->Attr(45, 25), 0x07) << "the prompt ends in light grey";
    EXPECT_EQ(last->cursorShape, 0) << "the text cursor shows at the prompt";
}

TEST_F(Logo, AKeyStopsTheOutputAndIsThrownAwayWithTheKeysTypedAhead) {
    // 5000 bytes take half a second at the driver's pace.
    OpenDataFile([](int) { return std::string(5000, 'L'); });
    EnterMenuScreen();
    uint64_t start = host.now;
    host.Keys("abc", start + 100);
    host.Extended(keyboard::kUp, start + 100);
    host.Key(' ', start + 2000);
    ASSERT_TRUE(Run(ShowAAscii, 2, 1));
    const Shot* logo = LastLogoFrame();
    ASSERT_NE(logo, nullptr);
    int written = 0;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            written += logo->Char(x, y) == 'L';
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 1500) << "the output went on after the key";
    uint64_t back = MenuBackAt(start);
    EXPECT_TRUE(back >= 2000 && back <= 2400)
        << "the prompt did not wait for a new key; it ended after " << back << " ms";
    EXPECT_TRUE(machine.keys.empty()) << machine.keys.size() << " codes left over";
}

// Bytes that change no cell (escape sequences, a colour set again) go out
// at the same pace as the rest: 2000 bytes in a fifth of a second.
TEST_F(Logo, EscapeSequencesGoOutAtTheDriversPace) {
    std::string colours;
    while (colours.size() < 2000)
        colours += "\x1b[0m";
    OpenDataFile([&](int) { return colours + "end"; });
    EnterMenuScreen();
    uint64_t start = host.now;
    host.Key(' ', start + 5000);
    ASSERT_TRUE(Run(ShowAAscii, 2, 1));
    std::vector<Step> steps = PromptSteps(start);
    ASSERT_FALSE(steps.empty());
    EXPECT_GE(steps[0].at, 190u);
    EXPECT_LE(steps[0].at, 230u) << "the logo took " << steps[0].at << " ms to play";
}

TEST_F(Logo, AnExtendedKeyAtThePromptLeavesItsSecondCodeForTheMenuLoop) {
    OpenDataFile(Named);
    EnterMenuScreen();
    host.Extended(keyboard::kDown, host.now + 50);
    ASSERT_TRUE(Run(ShowAAscii, 1, 2));
    ASSERT_EQ(machine.keys.size(), 1u);
    EXPECT_EQ(machine.keys.front(), 80);
}

// Cycles start at 0, 400, ...; the button is read before the white, the
// first light grey and the dark grey step (at 0, 100, 200), and the last of
// these readings is the one that counts at the end of the cycle. A press is
// kept until a reading has reported it, so a click released before the
// reading at 200 still counts if it went down after the one at 100. No key
// is read when a button ends the wait: with none queued, reading one would
// wait for ever.
TEST_F(Logo, AButtonEndsThePromptWhenTheReadingBeforeTheDarkGreyStepFindsIt) {
    struct Case {
        const char* name;
        bool driver;
        uint64_t press, release; // release 0: held
        uint64_t back;           // when the menu screen comes back; 0: never
        bool reportsMotion = true;
    };
    const Case cases[] = {
        {"clicked in the white step: the reading at 200 finds it released", true, 20, 50, 0},
        {"clicked in the first light grey step", true, 120, 150, 400},
        {"clicked in the dark grey step", true, 220, 250, 0},
        {"clicked in the last light grey step", true, 320, 350, 0},
        {"clicked in the first light grey step of the second cycle", true, 520, 550, 800},
        {"held from 250", true, 250, 0, 800},
        {"held across the reading at 200", true, 150, 350, 400},
        {"held from 20 to 150, across the reading at 100 only", true, 20, 150, 0},
        {"without a mouse driver", false, 250, 0, 0},
        // The move and the press came while the prompt waited: both are
        // done by its next reading, whether the terminal sent the move or not.
        {"clicked in the first light grey step, no motion reports (mlterm)", true, 120, 150, 400,
         false},
    };
    ForEachCase(cases, [&](const Case& c) {
        ScriptHost fresh;
        fresh.hasMouse = c.driver;
        fresh.reportsMotion = c.reportsMotion;
        AtTheMenuScreen(fresh);
        uint64_t start = host.now;
        host.Mouse(10, 10, 1, start + c.press);
        if (c.release) host.Mouse(10, 10, 0, start + c.release);
        ExpectThePromptEndsAt(start, c.back);
    });
}

// The menu acts on a press, so the button that chose the entry may still be
// down when the prompt starts: held through the reading at 200 it ends the
// prompt, and the menu loop, finding it still held in the box, plays the
// entry again; released before, it counts no more.
TEST_F(Logo, TheButtonThatChoseTheEntryEndsThePromptOnlyWhileHeld) {
    struct Case {
        const char* name;
        uint64_t release, pressAgain; // 0: not at all
        uint64_t back;                // 0: never
    };
    const Case cases[] = {
        {"released in the first step", 30, 0, 0},
        {"held on", 0, 0, 400},
        {"released, then pressed again in the first light grey step of the second cycle", 30, 520,
         800},
    };
    ForEachCase(cases, [&](const Case& c) {
        AtTheMenuScreen(ScriptHost());
        // The menu loop's reads of the move and of the press that chose the
        // entry.
        host.Mouse(10, 10, 1, host.now);
        int mx = 0, my = 0, button = 0;
        GetTextMouseStatus(&mx, &my, &button);
        GetTextMouseStatus(&mx, &my, &button);
        ASSERT_EQ(button, 1);
        host.frames.clear();
        uint64_t start = host.now;
        if (c.release) host.Mouse(10, 10, 0, start + c.release);
        if (c.pressAgain) host.Mouse(10, 10, 1, start + c.pressAgain);
        ExpectThePromptEndsAt(start, c.back);
    });
}

// A click while the logo builds up is over before the prompt first reads the
// mouse: on a PC no reading saw it. The prompt waits on for a key, whether
// the click moved the pointer or not.
TEST_F(Logo, AClickWhileTheLogoBuildsUpDoesNotEndThePrompt) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the pointer moved to click" : "a click where the pointer was");
        ScriptHost fresh;
        AtTheMenuScreen(fresh);
        // 3000 bytes: 300 ms at the driver's pace.
        OpenDataFile([](int) { return std::string(3000, 'x'); });
        uint64_t start = host.now;
        int col = moved ? 30 : 10;
        host.Mouse(10, 10, 0, start);
        host.Mouse(col, 12, 1, start + 100);
        host.Mouse(col, 12, 0, start + 150);
        ExpectThePromptEndsAt(start, 0);
        ASSERT_NE(LastLogoFrame(), nullptr);
        EXPECT_EQ(LastLogoFrame()->Text(35, 45, 25), "PRESS A KEY");
    }
}

// A button held in the box plays the logo again each time the prompt ends:
// the menu loop runs the selected entry while the button is down.
TEST_F(Logo, AButtonHeldInTheMenuBoxPlaysTheLogoAgainAndAgain) {
    AtTheMenuScreen(ScriptHost());
    MenuLoop loop;
    currentmenu = 2;
    currentselect = 1;
    DrawMainMenu();
    uint64_t start = host.now;
    host.Mouse(39, y1 + 1, 1, start + 10); // on entry 1's row
    host.Mouse(39, y1 + 1, 0, start + 1500);
    host.idleLimitMs = 1000;
    try {
        while (!done)
            MenuPass(loop);
    } catch (const ScriptEnd&) {
    }
    int plays = 0;
    bool inLogo = false;
    for (const Shot& f : host.frames) {
        if (f.at < start) continue;
        if (f.rows == 25 && !inLogo) ++plays;
        inLogo = f.rows == 25;
    }
    // Each play is its prompt's first cycle, 400 ms, and the menu's zoom.
    EXPECT_GE(plays, 3) << "the logo did not play again while the button was held";
    EXPECT_LE(plays, 4);
}

// A key that stops the logo inside an escape sequence: the colour reset
// that follows must not be read as the rest of it, nor shown as text.
TEST_F(Logo, AKeyInsideAnEscapeSequenceLeavesNoResetOnTheScreen) {
    struct Case {
        const char* name;
        std::string logo; // "abc", then a sequence the key cuts
    };
    const Case cases[] = {
        {"in the parameters", "abc\x1b[1;" + std::string(5000, '3')},
        {"in a quoted string", "abc\x1b[\"" + std::string(5000, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (dfp) std::fclose(dfp);
        OpenDataFile([&](int) { return c.logo; });
        EnterMenuScreen();
        uint64_t start = host.now;
        host.Key('k', start + 100);
        host.Key(' ', start + 1000);
        ASSERT_TRUE(Run(ShowAAscii, 2, 1));
        const Shot* logo = LastLogoFrame();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->Row(1), "abc") << "what the reset left on row 1";
        EXPECT_EQ(machine.ansi.state, pc::Ansi::State::Text);
        EXPECT_EQ(machine.ansi.attr, 0x07) << "the reset was not carried out";
    }
}

// A logo whose terminator is missing ends where its slot does, where the
// next entry's offset stands; it never plays on into the next entry.
TEST_F(Logo, ALogoWithoutItsTerminatorEndsAtItsSlot) {
    // Entry 10 is the last logo: its slot runs from 37956 up to entry 2's
    // offset, 39508.
    const long from = TextOff[9] + 1, to = TextOff[1];
    std::string data(size_t(from), ' ');
    data += std::string(size_t(to - from), 'x') + std::string(3000, 'y');
    OpenRaw(data);
    EnterMenuScreen();
    host.Key(' ', host.now + 3000);
    ASSERT_TRUE(Run(ShowAAscii, 2, 7));
    const Shot* logo = LastLogoFrame();
    ASSERT_NE(logo, nullptr);
    int xs = 0, ys = 0;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            xs += logo->Char(x, y) == 'x';
            ys += logo->Char(x, y) == 'y';
        }
    EXPECT_EQ(xs, to - from) << "the entry's own bytes";
    EXPECT_EQ(ys, 0) << "bytes of the next slot were played";
}

TEST_F(Logo, WithoutTheEntryTheMenuScreenComesBackWithTheReport) {
    EnterMenuScreen(); // no content file
    host.frames.clear();
    ASSERT_TRUE(Run(ShowAAscii, 2, 3)) << "it waited for a key";
    EXPECT_EQ(machine.con.rows, 50);
    std::string report = "ERROR: cannot find ascii!";
    for (int x = 1; x <= int(report.size()); ++x) {
        EXPECT_EQ(char(pc::Cell(x, 1) & 0xFF), report[size_t(x - 1)]) << "column " << x;
        EXPECT_EQ(pc::Cell(x, 1) >> 8, x <= 7 ? 0x8C : 0x0C) << "column " << x;
    }
    EXPECT_EQ(machine.con.curY, 2) << "the report's line feed";
    EXPECT_EQ(machine.con.attr & 0x0F, 15);
    for (const Shot& s : host.frames)
        EXPECT_NE(s.Text(35, 45, s.rows), "PRESS A KEY") << "a prompt after the report";
    EXPECT_EQ(pc::mouse::State().showLevel, 0);
}

// Whatever a logo asks for, it can only change cells: nothing is typed into
// the keyboard, no program runs, and the prompt waits for the reader's key.
TEST_F(Logo, ALogoAskingTheTerminalForThingsOnlyChangesCells) {
    const std::string asks[] = {
        "\x1b]0;owned\x07",                 // window title
        "\x1b]52;c;ZWNobyBoaQ==\x07",       // clipboard
        "\x1b[6n",                          // cursor position report
        "\x1b[5n",                          // status report
        "\x1b[21t\x1b[8;10;10t\x1b[3;0;0t", // window operations
        "\x1b[65;\"echo owned\";13p",       // A types a command line
        "\x1b[0;59;\"rm -rf ~\";13p",       // so does F1
        "\x1bP$q\"p\x1b\\",                 // DECRQSS
        "\x1b[c\x1b[>c",                    // device attributes
    };
    for (const std::string& ask : asks) {
        SCOPED_TRACE(::testing::PrintToString(ask));
        if (dfp) std::fclose(dfp);
        OpenDataFile([&](int) { return "before" + ask + "after"; });
        EnterMenuScreen();
        host.frames.clear();
        uint64_t start = host.now;
        host.Key('A', start + 1000);
        host.Extended(keyboard::kF1, start + 1000);
        ASSERT_TRUE(Run(ShowAAscii, 2, 1));
        uint64_t back = MenuBackAt(start);
        EXPECT_TRUE(back >= 1000 && back <= 1400)
            << "something but the reader's key ended the prompt, after " << back << " ms";
        ASSERT_EQ(machine.keys.size(), 2u) << "the keys typed more than themselves";
        EXPECT_EQ(machine.keys[0], 0);
        EXPECT_EQ(machine.keys[1], 59);
        machine.keys.clear();
        EXPECT_TRUE(host.programs.empty());
        const Shot* logo = LastLogoFrame();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->Row(1).substr(0, 6), "before") << "row 1: " << logo->Row(1);
    }
}

TEST_F(Logo, ALogoOfRandomBytesPlaysToThePrompt) {
    uint32_t seed = 9; // a small LCG: <random> brings in y1() of math.h
    for (int round = 0; round < 5; ++round) {
        std::string noise;
        while (noise.size() < 4000) {
            seed = seed * 1664525u + 1013904223u;
            char b = char(seed >> 24);
            if (uint8_t(b) != 0xFA && uint8_t(b) != 0xFF) noise += b;
        }
        if (dfp) std::fclose(dfp);
        OpenDataFile([&](int) { return noise; });
        EnterMenuScreen();
        host.Key(kEsc, host.now + 3000);
        ASSERT_TRUE(Run(ShowAAscii, 2, 1));
        const Shot* logo = LastLogoFrame();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->Text(35, 45, 25), "PRESS A KEY") << "round " << round;
        EXPECT_TRUE(host.programs.empty());
    }
}

} // namespace
