// The built-in screens: the cells that the program writes into or reacts to
// must be exactly where the title prompt, the article viewer and the menus
// expect them, whatever the artwork around them.
#include "console/console.h"
#include "pc/machine.h"
#include "program/screen/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace program;

namespace {

// One row per built-in screen: the function that shows it, the cells it must copy into video
// memory, and the text mode and row count that must be in force afterwards. The name serves the
// failure messages.
struct Picture {
    const char* name;
    void (*show)();
    const uint16_t* cells;
    int mode, rows;
};

const Picture kPictures[] = {
    {"OPEN", ShowOpen, OPEN::PicBuf, C80, 25},
    {"READCODE", ShowReader, READCODE::PicBuf, C80, 25},
    {"MENU1", Menu1, MENU1::PicBuf, C4350, 50},
};

class Screens : public ::testing::Test {
  protected:
    void SetUp() override { pc::Reset(); }
};

// A cell packs the attribute in its high byte and the character in its low byte. Columns and rows
// count from 1, as in gotoxy.
uint8_t Ch(int x, int y) {
    return uint8_t(pc::Cell(x, y) & 0xFF);
}
uint8_t Attr(int x, int y) {
    return uint8_t(pc::Cell(x, y) >> 8);
}

// Both end columns are included, so Text(64, 68, 3) reads five cells. The bytes stay in code page
// 437.
std::string Text(int x0, int x1, int y) {
    std::string s;
    for (int x = x0; x <= x1; ++x)
        s += char(Ch(x, y));
    return s;
}

std::string Where(int x, int y) {
    return "column " + std::to_string(x) + ", row " + std::to_string(y);
}

// Blank as the callers need it: a space on black, whatever the foreground.
void ExpectBlank(int x0, int x1, int y0, int y1, const std::string& what) {
    // The mask 0x70 keeps the three background bits, so a space in 0x07 or 0x0F passes and one in
    // 0x17 fails. The blink bit is not looked at here; the test for blinking cells covers it.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            EXPECT_TRUE(Ch(x, y) == ' ' && (Attr(x, y) & 0x70) == 0)
                << what << ": " << Where(x, y) << " holds character " << int(Ch(x, y))
                << " in attribute " << int(Attr(x, y)) << ", not a blank";
}

// Character and attribute must both match in each cell from x0 to x1, and each cell that differs
// is reported with its place.
void ExpectRule(int y, uint8_t ch, int x0, int x1, uint8_t attr) {
    for (int x = x0; x <= x1; ++x)
        EXPECT_TRUE(Ch(x, y) == ch && Attr(x, y) == attr)
            << "rule of row " << y << ": " << Where(x, y) << " holds " << int(Ch(x, y)) << " in "
            << int(Attr(x, y)) << ", wanted " << int(ch) << " in " << int(attr);
}

TEST_F(Screens, EachShowSetsItsModeAndCopiesTheWholePicture) {
    for (const Picture& p : kPictures) {
        pc::Reset();
        // The screen is first put in the mode the picture does not use, so a show function that
        // forgot to call for its own mode would fail the two checks after it.
        textmode(p.mode == C80 ? C4350 : C80);
        pc::Fill(1, 1, 80, 25, 0x4E41); // something drawn before
        p.show();
        EXPECT_EQ(pc::machine.con.mode, p.mode) << p.name;
        EXPECT_EQ(pc::machine.con.rows, p.rows) << p.name;
        // 8000 bytes are 50 rows of 80 two-byte cells. The 25-row pictures are therefore compared
        // past the visible page too, where leftovers would come into view on a switch to 50 rows.
        EXPECT_EQ(std::memcmp(VideoMemory(), p.cells, 8000), 0)
            << p.name << ": video memory differs from the picture after the copy";
    }
}

TEST_F(Screens, RowsBeyondTheArtAreBlankAndNothingBlinks) {
    for (const Picture& p : kPictures) {
        for (int i = 0; i < kPictureCells; ++i) {
            // Turns the cell index into coordinates from 1: cell 0 is column 1 of row 1, and cell
            // 2000 is column 1 of row 26, the first that must be blank.
            int x = i % 80 + 1, y = i / 80 + 1;
            // Bit 15 of a cell is bit 7 of its attribute, which makes the character blink.
            EXPECT_EQ(p.cells[i] & 0x8000, 0) << p.name << ": " << Where(x, y) << " blinks";
            if (y >= 26) {
                EXPECT_EQ(p.cells[i], pc::kBlankCell)
                    << p.name << ": " << Where(x, y) << " is not a light grey space";
            }
        }
    }
}

TEST_F(Screens, TitleScreenHasItsRulesQuestionAndRoomForTheAnswer) {
    ShowOpen();
    for (int y : {1, 22, 24}) {
        // The rules stop one column short of both screen edges; columns 1 and 80 of these rows are
        // checked as blanks below.
        ExpectRule(y, 0xC4, 2, 79, 0x08);
        ExpectBlank(1, 1, y, y, "rule row ends");
        ExpectBlank(80, 80, y, y, "rule row ends");
    }
    EXPECT_EQ(Text(9, 42, 23), "Are you ready to get a major buzz?");
    // The question's 34 characters fill columns 9 to 42. Its spaces are skipped, since their
    // foreground colour does not show.
    for (int x = 9; x <= 42; ++x) {
        uint8_t a = Attr(x, 23);
        if (Ch(x, 23) != ' ') {
            EXPECT_TRUE(a == 0x07 || a == 0x0F)
                << "the question at " << Where(x, 23) << " is in attribute " << int(a)
                << ", not white or light grey on black";
        }
    }
    EXPECT_EQ(Text(45, 49, 23), "(Y/N)");
    ExpectBlank(50, 80, 23, 23, "where the answer prompt goes");
    ExpectBlank(1, 80, 25, 25, "the last row");
    // The name in spaced letters on row 21; the credit in the top left.
    EXPECT_NE(Text(1, 80, 21).find("M O R V A N E"), std::string::npos)
        << "row 21 reads \"" << Text(1, 80, 21) << "\"";
    // The three rows are joined without a separator, so the credit may stand on any of them within
    // the first 12 columns.
    std::string credit = Text(1, 12, 2) + Text(1, 12, 3) + Text(1, 12, 4);
    EXPECT_NE(credit.find("Cinder"), std::string::npos) << "top left reads \"" << credit << "\"";
}

TEST_F(Screens, ReaderFrameLeavesTheViewersFieldsBlank) {
    ShowReader();
    EXPECT_EQ(Text(24, 30, 2), "Author:");
    EXPECT_EQ(Text(24, 30, 3), "Title :");
    EXPECT_EQ(Text(64, 68, 3), "Read:");
    EXPECT_EQ(Text(73, 73, 3), "%");
    // Each field starts right after its label: "Author:" ends in column 30 and its field begins in
    // 31. Artwork inside a field would show beside the text written there.
    ExpectBlank(31, 62, 2, 2, "the author's field");
    ExpectBlank(31, 63, 3, 3, "the title's field");
    ExpectBlank(69, 72, 3, 3, "the percentage");
    ExpectBlank(80, 80, 1, 4, "the indicator strip's column");
    ExpectBlank(1, 80, 5, 21, "the text window");
    ExpectBlank(1, 80, 24, 25, "below the bottom bar");
}

TEST_F(Screens, ReaderBottomBarHasItsHotspotWordsInPlace) {
    ShowReader();
    EXPECT_EQ(Ch(2, 22), 0xDA);
    // The edge runs between the corners in columns 2 and 79, which are checked apart because they
    // are different line-drawing characters.
    for (int x = 3; x <= 78; ++x)
        EXPECT_EQ(Ch(x, 22), 0xC4) << "top edge at " << Where(x, 22);
    EXPECT_EQ(Ch(79, 22), 0xBF);
    EXPECT_EQ(Ch(2, 23), 0xC0);
    EXPECT_EQ(Ch(79, 23), 0xD9);
    EXPECT_EQ(Text(17, 23, 23), "Morvane")
        << "the name and issue read \"" << Text(17, 34, 23) << "\"";
    for (int x : {36, 50}) {
        EXPECT_EQ(Ch(x, 23), 0xFE) << Where(x, 23);
        EXPECT_EQ(Attr(x, 23), 0x08) << "separator at " << Where(x, 23) << " is not dark grey";
    }
    EXPECT_EQ(Text(38, 48, 23), "ESC to Quit");
    EXPECT_EQ(Text(52, 66, 23), "UP/DOWN Scrolls");
    // The cells between the hotspots hold no letters of them.
    struct Gap {
        int x;
        char ch;
    } gaps[] = {{37, ' '}, {41, ' '}, {49, ' '}, {51, ' '}, {54, '/'}, {59, ' '}};
    // Columns follow from the words checked above: "ESC to Quit" starts in 38, so 41 is the blank
    // after ESC; "UP/DOWN Scrolls" starts in 52, so 54 is the slash and 59 the blank after DOWN.
    for (const Gap& g : gaps)
        EXPECT_EQ(char(Ch(g.x, 23)), g.ch) << Where(g.x, 23);
}

TEST_F(Screens, MenuBackdropLabelsAndBlankLowerHalf) {
    Menu1();
    std::string top = Text(46, 57, 1);
    EXPECT_NE(top.find("Morvane"), std::string::npos)
        << "columns 46-57 of row 1 read \"" << top << "\"";
    EXPECT_EQ(Text(7, 17, 25), "ans: Cinder");
    EXPECT_EQ(Text(26, 42, 25), "Press ESC to QUIT");
    // One attribute per character: 5 (magenta) for "Press" and "to", 13 (light magenta) for "ESC"
    // and "QUIT", and 7 for the blanks between the words.
    const uint8_t want[] = {5, 5, 5, 5, 5, 7, 13, 13, 13, 7, 5, 5, 7, 13, 13, 13, 13};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(Attr(26 + i, 25), want[i]) << "\"Press ESC to QUIT\" at " << Where(26 + i, 25)
                                             << " has attribute " << int(Attr(26 + i, 25));
    // ASSERT ends the test at the first cell that is not blank, where EXPECT could report up to
    // 2000 of them.
    for (int y = 26; y <= 50; ++y)
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(pc::Cell(x, y), pc::kBlankCell) << "the menus' half at " << Where(x, y);
}

} // namespace
