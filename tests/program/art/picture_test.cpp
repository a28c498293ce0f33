// VGA pictures on the scripted host: the viewer's argument list for every
// picture, the report when it cannot be started, and the mouse put back.
#include "program/art/art.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "tests/program/art/art_fixture.h"

#include <vector>

using namespace program;

namespace {

using pc::machine;
using Argv = std::vector<std::string>;

// Builds the list in the order the host records it, with the program's own name first. The tests
// compare whole lists, so a switch added, dropped or moved in the program fails each test that
// uses this.
Argv ViewerArgs(const char* mode, const char* file) {
    return {"MRV2.DAT", "-SUPPRESS", "-Q", "-M", mode, file};
}

class Picture : public ArtTest {};

TEST_F(Picture, EachPictureEntryRunsTheViewerWithItsModeAndFile) {
    // Row k - 1 belongs to menu entry k, and the file number runs two ahead of the entry: entry 1
    // shows MRV3.DAT, entry 8 MRV10.DAT.
    const Argv want[8] = {
        ViewerArgs("640x480x256", "MRV3.DAT"),
        ViewerArgs("640x480x256", "MRV4.DAT"),
        // Labelled 16 colours, asked for 256 all the same.
        ViewerArgs("640x480x256", "MRV5.DAT"),
        ViewerArgs("640x480x256", "MRV6.DAT"),
        ViewerArgs("320x200x256", "MRV7.DAT"),
        ViewerArgs("320x200x256", "MRV8.DAT"),
        ViewerArgs("640x480x256", "MRV9.DAT"),
        ViewerArgs("320x200x256", "MRV10.DAT"),
    };
    EnterMenuScreen();
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        // Emptied each round, so that the size check below counts this entry's run alone.
        host.programs.clear();
        // No key is queued, so a picture that waited for one would make Run return false.
        ASSERT_TRUE(Run(ShowAPic, 3, k)) << "it waited for a key after the viewer ran";
        ASSERT_EQ(host.programs.size(), 1u);
        EXPECT_EQ(host.programs[0], want[k - 1]);
        EXPECT_EQ(pic, k);
        EXPECT_EQ(machine.con.rows, 50) << "the menu screen is not back";
        EXPECT_EQ(currentmenu, 3);
        EXPECT_EQ(currentselect, k);
    }
}

TEST_F(Picture, TheClosingPictureIsTheLastRowOfTheTable) {
    // Set by hand, since the menu entries only reach 1 to 8.
    pic = 9;
    ShowVGA();
    ASSERT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.programs[0], ViewerArgs("320x200x256", "MRV11.DAT"));
}

TEST_F(Picture, AnotherMenuPositionKeepsThePictureNumber) {
    EnterMenuScreen();
    pic = 6;
    ASSERT_TRUE(Run(ShowAPic, 2, 6));
    ASSERT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.programs[0], ViewerArgs("320x200x256", "MRV8.DAT"));
}

TEST_F(Picture, APictureNumberOutsideTheTableRunsNothingAndReportsNothing) {
    // 0 and 10 lie just outside the valid numbers 1 to 9.
    for (int n : {0, 10, -1}) {
        pic = n;
        ShowVGA();
        EXPECT_TRUE(host.programs.empty()) << "pic " << n;
        // The menu screen was not entered, so the corner where a report would begin must still be
        // blank.
        EXPECT_EQ(pc::Cell(1, 1), pc::kBlankCell) << "pic " << n;
    }
}

TEST_F(Picture, AViewerThatFailsInItsOwnWayIsIgnored) {
    // These are exit statuses of a viewer that did start, unlike the -1 in the next test, which
    // makes the program report that it could not run it.
    for (int status : {1, 2, 139}) {
        host.programResult = status;
        EnterMenuScreen();
        ASSERT_TRUE(Run(ShowAPic, 3, 1)) << "status " << status << ": it waited for a key";
        // A report would put the 'E' of "ERROR: " in this cell; the mask drops the colour byte.
        EXPECT_NE(char(pc::Cell(1, 1) & 0xFF), 'E') << "status " << status << ": a report";
    }
}

TEST_F(Picture, WithoutTheViewerTheFourLineReportWaitsForAKey) {
    host.programResult = -1;
    host.freeMemory = 123456789;
    EnterMenuScreen();
    uint64_t start = host.now;
    // The key comes late, to leave a span of 5000 ms in which the waiting report can be seen.
    host.Extended(keyboard::kUp, start + 5000); // Up: only the 0 is read
    ASSERT_TRUE(Run(ShowAPic, 3, 4));

    // The report as it stood while it waited.
    const Shot* report = nullptr;
    // There is no break, so the last matching frame before the key is kept, when all four lines
    // are drawn.
    for (const Shot& s : host.frames)
        if (s.at >= start && s.at < start + 5000 && s.Row(1).rfind("ERROR: ", 0) == 0) report = &s;
    ASSERT_NE(report, nullptr) << "no report drawn before the key";
    // Over the top of the menu backdrop, which stays right of the text.
    EXPECT_EQ(report->Text(1, 53, 1), "ERROR: MRV2.DAT does not exist, or not enough memory!");
    EXPECT_EQ(report->Text(1, 33, 2), "Free Memory: 123456789 bytes free");
    EXPECT_EQ(report->Text(1, 38, 3), "Free Near Memory: 123456789 bytes free");
    EXPECT_EQ(report->Text(1, 25, 4), "press any key to continue");
    // 0x8C is light red 0x0C with the blink bit 0x80. Column 8 is the first after "ERROR: " and
    // has the same colour without the bit.
    EXPECT_EQ(report->Attr(1, 1), 0x8C) << "\"ERROR: \" is not blinking light red";
    EXPECT_EQ(report->Attr(8, 1), 0x0C);
    EXPECT_EQ(report->Attr(1, 4), 0x0C);

    // Only the first 50-row frame after the key is checked.
    for (const Shot& s : host.frames)
        if (s.at >= start + 5000 && s.rows == 50) {
            EXPECT_NE(s.Row(1).rfind("ERROR: ", 0), 0u) << "the report outlived the key";
            break;
        }
    ASSERT_EQ(machine.keys.size(), 1u) << "the scan code of the key goes on to the menu loop";
    EXPECT_EQ(machine.keys.front(), 72);
    EXPECT_EQ(currentselect, 4);
}

TEST_F(Picture, ThePointerComesBackWhereItWasWithinTheMenuScreensRange) {
    // A cell is 8 pixels high, so row 44 gives 352 and row 49 gives 392. Row 0 would give 0, which
    // the range raises to its minimum of 8.
    struct Case {
        int col, row; // cell of the terminal's last report, 0-based
        int y;        // the pointer's pixel row afterwards
    };
    // Row 50, the toolbar, is within range: pixel 392.
    for (Case c : {Case{9, 44, 352}, Case{30, 49, 392}, Case{0, 0, 8}}) {
        SCOPED_TRACE("cell " + std::to_string(c.col) + "," + std::to_string(c.row));
        EnterMenuScreen();
        host.Mouse(c.col, c.row, 0);
        // Called for its effect, not its result: the program takes in the queued mouse report
        // before the picture runs.
        kbhit();
        ASSERT_TRUE(Run(ShowAPic, 3, 2));
        const pc::mouse::Driver& d = pc::mouse::State();
        EXPECT_EQ(d.minY, 8);
        EXPECT_EQ(d.maxY, 392);
        EXPECT_EQ(d.x, c.col * 8);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.showLevel, 0) << "the pointer is not shown";
        HideMouse();
    }
}

TEST_F(Picture, WithoutAMouseDriverThePicturesStillRun) {
    host.hasMouse = false;
    EnterMenuScreen();
    // Makes sure the program really sees no mouse before the picture is tried.
    ASSERT_EQ(Mouse, 0);
    ASSERT_TRUE(Run(ShowAPic, 3, 8));
    ASSERT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.programs[0].back(), "MRV10.DAT");
}

} // namespace
