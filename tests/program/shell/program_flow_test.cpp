// The program from start to end on the scripted host: the title prompt, the
// way into menu mode, and the way out.
#include "program/article/datafile.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"
#include "tests/support/script_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace program;

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kEsc = 27, kEnter = 13;

// Runs each test in a folder of its own, with or without the content file.
class ProgramFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mrv-flow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    void WriteDataFile() { std::ofstream(dir / "MRV1.DAT", std::ios::binary) << "\xFA"; }

    fs::path dir, old;
    ScriptHost host;
};

TEST_F(ProgramFlow, NoLeavesTheTitleScreenWithThePrompt) {
    for (char answer : {'N', 'n'}) {
        ScriptHost h;
        h.Key(answer);
        EXPECT_EQ(RunProgram(h), 0);
        ASSERT_TRUE(h.finished);
        EXPECT_EQ(h.last.rows, 25);
        EXPECT_EQ(h.last.Text(54, 66, 23), "Yer' Choice: ");
        EXPECT_EQ(h.last.cursorX, 67) << "the cursor stays behind the prompt";
        EXPECT_EQ(h.last.cursorY, 23);
        EXPECT_EQ(h.last.cursorShape, 2);
        EXPECT_NE(h.last.Row(23).find("Are you ready to get a major buzz?"), std::string::npos)
            << "row 23 reads: " << h.last.Row(23);
        EXPECT_TRUE(h.programs.empty()) << "no closing picture after N";
    }
}

TEST_F(ProgramFlow, OnlyYAndNAnswerThePrompt) {
    // Enter, Esc, Up (0, 72 'H'), Home (0, 71 'G') and other letters are read
    // and dropped; the prompt keeps waiting.
    host.Key(kEnter, 10);
    host.Key(kEsc, 20);
    host.Extended(keyboard::kUp, 30);
    host.Extended(keyboard::kHome, 40);
    host.Keys("qx ", 50);
    host.Key(kEsc, 1000);
    EXPECT_EQ(RunProgram(host), -1) << "the program did not keep waiting at the prompt";
    EXPECT_EQ(host.frames.back().rows, 25);
    EXPECT_EQ(host.frames.back().Text(54, 66, 23), "Yer' Choice: ");
}

TEST_F(ProgramFlow, AnExtendedKeysSecondCodeCountsAsALetter) {
    host.Extended(keyboard::kKeypadPlus);
    EXPECT_EQ(RunProgram(host), 0);
    EXPECT_EQ(host.last.rows, 25) << "0, 'N' answers no";
}

TEST_F(ProgramFlow, YesEntersTheMenuScreenAndEscLeavesWithTheFarewell) {
    WriteDataFile();
    host.Key('y', 100);
    host.Key(kEsc, 1000);
    EXPECT_EQ(RunProgram(host), 0);

    // The menu screen came up in 80x50 with the settings of the menu screen.
    const Shot* menu = nullptr;
    for (const Shot& s : host.frames)
        if (s.rows == 50 && s.at >= 100 && s.at < 1000) menu = &s;
    ASSERT_NE(menu, nullptr) << "no 80x50 frame between Y and Esc";
    // The pointer waits on text column 2, row 3 (0-based 1, 2).
    EXPECT_TRUE(menu->pointerShown);
    EXPECT_EQ(menu->pointerCol, 1);
    EXPECT_EQ(menu->pointerRow, 2);
    EXPECT_EQ(CENTERY, 36);
    EXPECT_EQ(TBLOCY, 50);
    EXPECT_EQ(SELNorm, 0);
    EXPECT_EQ(SELHighB, 7);

    ASSERT_TRUE(host.finished);
    EXPECT_EQ(host.last.rows, 25);
    EXPECT_EQ(host.last.Row(1), "Morvane (MRV) \xFA Issue #1");
    EXPECT_EQ(host.last.Row(2), "May the shaka be with you!");
    for (int y = 3; y <= 25; ++y)
        EXPECT_EQ(host.last.Row(y), "") << "row " << y;
    EXPECT_EQ(host.last.cursorX, 1);
    EXPECT_EQ(host.last.cursorY, 4) << "one empty line follows the farewell";
    EXPECT_EQ(host.last.cursorShape, 2);
    // 25 line feeds with 15 ms pauses before the way out.
    EXPECT_GE(host.last.at, 1000u + 25 * 15);
    EXPECT_EQ(dfp, nullptr) << "the content file is closed on the way out";
    // On the way out, the closing picture.
    ASSERT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.programs[0], (std::vector<std::string>{"MRV2.DAT", "-SUPPRESS", "-Q", "-M",
                                                          "320x200x256", "MRV11.DAT"}));
}

TEST_F(ProgramFlow, TheWayOutsLineFeedsOnlyWalkTheHiddenCursorDown) {
    // From row 25 of the 50-row screen the 25 line feeds end on row 50: the
    // menu screen stands unchanged through the pause, nothing scrolls.
    WriteDataFile();
    host.Key('y', 100);
    host.Key(kEsc, 1000);
    EXPECT_EQ(RunProgram(host), 0);
    const Shot* menu = nullptr;
    for (const Shot& s : host.frames)
        if (s.at < 1000) menu = &s;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->rows, 50);
    int during = 0;
    for (const Shot& s : host.frames) {
        if (s.at < 1000 || s.at >= 1000 + 25 * 15) continue;
        ++during;
        ASSERT_EQ(s.rows, 50) << "at " << s.at;
        for (int y = 1; y <= 50; ++y)
            ASSERT_EQ(s.Row(y), menu->Row(y)) << "row " << y << " changed at " << s.at;
        EXPECT_FALSE(s.pointerShown) << "the pointer shows during the pause at " << s.at;
    }
    EXPECT_GT(during, 0) << "no frame during the pause";
}

TEST_F(ProgramFlow, TheClosingPictureTakesItsKeyAndTheFarewellFollows) {
    // The viewer has the terminal for two seconds and takes the key typed
    // meanwhile; the reader goes on when it ends.
    WriteDataFile();
    host.programRunMs = 2000;
    host.Key('y', 100);
    host.Key(kEsc, 1000);
    host.Key(' ', 2000);
    EXPECT_EQ(RunProgram(host), 0);
    EXPECT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.last.Row(2), "May the shaka be with you!");
    EXPECT_GE(host.last.at, 1000u + 25 * 15 + 2000) << "the farewell came before the viewer ended";
}

TEST_F(ProgramFlow, WithoutTheViewerTheWayOutShowsTheReportAndWaitsForAKey) {
    WriteDataFile();
    host.programResult = -1;
    host.Key('y', 100);
    host.Key(kEsc, 1000);
    host.Key('x', 5000);
    EXPECT_EQ(RunProgram(host), 0);

    const Shot* report = nullptr;
    for (const Shot& s : host.frames)
        if (s.at < 5000 && s.Row(1) == "ERROR: MRV2.DAT does not exist, or not enough memory!")
            report = &s;
    ASSERT_NE(report, nullptr) << "no report before the key";
    EXPECT_EQ(report->Row(2), "Free Memory: " + std::to_string(host.freeMemory) + " bytes free");
    EXPECT_EQ(report->Row(3),
              "Free Near Memory: " + std::to_string(host.freeMemory) + " bytes free");
    EXPECT_EQ(report->Row(4), "press any key to continue");
    EXPECT_EQ(report->Row(5), "") << "the report stands on a cleared screen";

    ASSERT_TRUE(host.finished);
    EXPECT_GE(host.last.at, 5000u) << "the way out did not wait for the key";
    EXPECT_EQ(host.last.rows, 25);
    EXPECT_EQ(host.last.Row(1), "Morvane (MRV) \xFA Issue #1");
    EXPECT_EQ(host.last.Row(2), "May the shaka be with you!");
    EXPECT_EQ(host.last.Row(3), "");
}

TEST_F(ProgramFlow, WithoutTheContentFileYesStillWorks) {
    host.Key('Y', 100);
    host.Key(kEsc, 500);
    EXPECT_EQ(RunProgram(host), 0);
    ASSERT_FALSE(host.frames.empty());
    const Shot& first = host.frames.front();
    EXPECT_NE(first.Row(23).find("Are you ready"), std::string::npos)
        << "the title screen replaces the report at once; row 23: " << first.Row(23);
    EXPECT_EQ(host.last.Row(2), "May the shaka be with you!");
}

// Started again in the same process, the program starts from its start-up
// values, not from where its first run left them: the first run below ends
// with the third menu open on its second entry, the mouse found, the
// closing picture shown.
TEST_F(ProgramFlow, StartedAgainItRunsAsTheFirstTime) {
    WriteDataFile();
    auto script = [](ScriptHost& h) {
        h.Key('y', 100);
        h.Extended(77, 400); // Right, twice: the third menu
        h.Extended(77, 800);
        h.Extended(80, 1200); // Down
        h.Key(kEsc, 1600);
    };
    ScriptHost again;
    script(host);
    script(again);
    ASSERT_EQ(RunProgram(host), 0);
    // Only the PC is made new (power and video), as for a program loaded
    // afresh; the program's own variables are as the first run left them.
    pc::Reset();
    pc::mouse::PowerOn();
    pc::SetHost(&again);
    ASSERT_EQ(ProgramMain(), 0);
    pc::Finish();
    pc::SetHost(nullptr);

    ASSERT_EQ(again.frames.size(), host.frames.size());
    for (size_t i = 0; i < host.frames.size(); ++i) {
        const Shot &a = host.frames[i], &b = again.frames[i];
        ASSERT_TRUE(a.at == b.at && a.rows == b.rows && a.cells == b.cells &&
                    a.pointerShown == b.pointerShown && a.pointerCol == b.pointerCol &&
                    a.pointerRow == b.pointerRow)
            << "frame " << i << " at " << a.at << " ms differs; row 1 of the second run reads \""
            << b.Row(1) << "\"";
    }
    EXPECT_EQ(again.programs, host.programs) << "not the same closing picture";
}

TEST_F(ProgramFlow, NormalTextAlwaysResetsTheDriver) {
    pc::Reset();
    pc::machine.ansi.attr = 0x1E;
    pc::machine.con.attr = 0x4F;
    NormalText();
    EXPECT_EQ(pc::machine.ansi.attr, 0x07);
    EXPECT_EQ(pc::machine.con.attr, 0x07);
}

} // namespace
