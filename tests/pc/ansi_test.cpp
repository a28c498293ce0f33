// Standard output through the DOS ANSI console driver: parsing, the immediate
// wrap, cursor moves and their limits, erasing, the attribute table, modes,
// save and restore, DOS's TAB and "\n".
#include "console/console.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::machine;

void Play(const std::string& bytes) {
    for (char c : bytes)
        pc::StdoutByte(uint8_t(c));
}

std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == 27  ? std::string("ESC")
               : c < 32 ? "^" + std::string(1, char(c + 64))
                        : std::string(1, c);
    return out;
}

class Ansi : public ::testing::Test {
  protected:
    void SetUp() override { pc::Reset(); }
};

// After the input, the cell (x, y) holds ch in attr and the cursor is at
// (cx, cy).
struct Case {
    std::string input;
    int x, y;
    char ch;
    uint8_t attr;
    int cx, cy;
};

TEST_F(Ansi, SequencesAndOrdinaryBytes) {
    const std::string X80(80, 'x');
    const Case cases[] = {
        // Cursor position: 0 means 1, a row past the screen drops the whole
        // sequence, a column past 80 is 80.
        {"\x1b[2;5Ha", 5, 2, 'a', 0x07, 6, 2},
        {"\x1b[0;0fa", 1, 1, 'a', 0x07, 2, 1},
        {"\x1b[3;3H\x1b[26;1Ha", 3, 3, 'a', 0x07, 4, 3},
        {"\x1b[3;99Ha", 80, 3, 'a', 0x07, 1, 4},
        // Relative moves stop at the edges; a count of 0 is 1.
        {"\x1b[5;5H\x1b[9A\x1b[0Ca", 6, 1, 'a', 0x07, 7, 1},
        {"\x1b[5;5H\x1b[99B\x1b[99Da", 1, 25, 'a', 0x07, 2, 25},
        {"\x1b[5;5H\x1b[99C\x1b[Da", 79, 5, 'a', 0x07, 80, 5},
        // Parameters are single bytes: 259 is 3.
        {"\x1b[259;2Ha", 2, 3, 'a', 0x07, 3, 3},
        // '=' and '?' are ignored wherever they stand.
        {"\x1b[=?2;=4Ha", 4, 2, 'a', 0x07, 5, 2},
        // ESC not followed by '[' is dropped; the next byte is output.
        {"\x1bXa", 1, 1, 'X', 0x07, 3, 1},
        // That holds for a second ESC too: it is written, and what follows
        // it is text.
        {"\x1b\x1b[2Ha", 1, 1, '\x1b', 0x07, 6, 1},
        // An unknown final byte ends the sequence and is written.
        {"\x1b[5z", 1, 1, 'z', 0x07, 2, 1},
        // Save and restore; a restore before any save goes home.
        {"\x1b[4;4H\x1b[u*", 1, 1, '*', 0x07, 2, 1},
        {"\x1b[4;4H\x1b[s\x1b[9;9H\x1b[u*", 4, 4, '*', 0x07, 5, 4},
        // The device status report and key reassignment are not carried out.
        {"\x1b[6n\x1b[0;\"dir\";13pq", 1, 1, 'q', 0x07, 2, 1},
        // Immediate wrap: 80 characters leave the cursor on the next row, so
        // CR LF after them leaves an empty row.
        {X80 + "y", 1, 2, 'y', 0x07, 2, 2},
        {X80 + "\ny", 1, 3, 'y', 0x07, 2, 3},
        // Wrap off: column 80 is overwritten.
        {"\x1b[?7l" + X80 + "yz", 80, 1, 'z', 0x07, 80, 1},
        {"\x1b[=7l\x1b[7hx", 1, 1, 'x', 0x07, 2, 1},
        // Ordinary control bytes.
        {"ab\ncd", 1, 2, 'c', 0x07, 3, 2},
        {"abc\rX", 1, 1, 'X', 0x07, 2, 1},
        {"\b\bX", 1, 1, 'X', 0x07, 2, 1},
        {"a\x01", 2, 1, '\x01', 0x07, 3, 1},
        // DOS expands TAB by its own column count, which counts the printable
        // bytes of escape sequences and knows nothing of where they moved the
        // cursor: "[10C" counts 4, so TAB writes 4 spaces from column 11.
        {"ab\tc", 9, 1, 'c', 0x07, 10, 1},
        {"\x1b[10C\tX", 15, 1, 'X', 0x07, 16, 1},
    };
    for (const Case& c : cases) {
        pc::Reset();
        Play(c.input);
        uint16_t cell = pc::Cell(c.x, c.y);
        EXPECT_EQ(char(cell & 0xFF), c.ch) << Printable(c.input) << ": cell " << c.x << "," << c.y;
        EXPECT_EQ(cell >> 8, c.attr) << Printable(c.input) << ": attribute";
        EXPECT_EQ(machine.con.curX, c.cx) << Printable(c.input) << ": cursor column";
        EXPECT_EQ(machine.con.curY, c.cy) << Printable(c.input) << ": cursor row";
    }
}

// A TAB from every column of a line goes to the next multiple of 8, one
// space at least: from column 9 (8 bytes written) it goes to column 17.
// From column 73 on it fills the row, and the cursor wraps to the next.
TEST_F(Ansi, ATabFromEveryColumnReachesTheNextStop) {
    for (int written = 0; written < 80; ++written) {
        pc::Reset();
        Play(std::string(size_t(written), 'x') + "\tX");
        int stop = (written / 8 + 1) * 8; // bytes on the row before X
        int x = stop < 80 ? stop + 1 : 1, y = stop < 80 ? 1 : 2;
        EXPECT_EQ(char(pc::Cell(x, y) & 0xFF), 'X') << written << " bytes, then TAB";
        EXPECT_EQ(char(pc::Cell(written + 1, 1) & 0xFF), ' ') << written << " bytes, then TAB";
    }
}

TEST_F(Ansi, AttributeTable) {
    struct Sgr {
        std::string params;
        uint8_t from, to;
    } cases[] = {
        {"0", 0x9E, 0x07},   {"", 0x9E, 0x07},        {"0;", 0x9E, 0x07},
        {"1", 0x01, 0x09},   {"4", 0x1E, 0x19},       {"5", 0x01, 0x81},
        {"7", 0x8C, 0xF8},   {"8", 0x9E, 0x88},       {"31", 0x0A, 0x0C},
        {"34", 0x02, 0x01},  {"36", 0x08, 0x0B},      {"41", 0x07, 0x47},
        {"43", 0x87, 0xE7},  {"1;33;44", 0x07, 0x1E}, {"2;3;22;39", 0x5A, 0x5A},
        {"287", 0x07, 0x04}, // 287 wraps to 31
    };
    for (const Sgr& c : cases) {
        pc::Reset();
        machine.ansi.attr = c.from;
        Play("\x1b[" + c.params + "m");
        EXPECT_EQ(machine.ansi.attr, c.to)
            << "ESC[" << c.params << "m from 0x" << std::hex << int(c.from);
    }
}

TEST_F(Ansi, DriverColoursAreItsOwn) {
    textcolor(14);
    textbackground(1);
    Play("a\x1b[32mb");
    EXPECT_EQ(pc::Cell(1, 1), 0x0761);
    EXPECT_EQ(pc::Cell(2, 1), 0x0262);
    EXPECT_EQ(machine.con.attr, 0x1E) << "the driver leaves the console colours alone";
}

TEST_F(Ansi, ScrollingMovesTheWholeScreen) {
    Play("top\x1b[44m");
    window(10, 10, 20, 12); // the driver ignores the console window
    Play("\x1b[25;1Hbottom\n");
    EXPECT_EQ(std::string(1, char(pc::Cell(1, 24) & 0xFF)), "b");
    EXPECT_EQ(pc::Cell(1, 25), 0x1720) << "the new bottom row is blank in the driver's attribute";
    EXPECT_NE(char(pc::Cell(1, 1) & 0xFF), 't');

    pc::Reset();
    Play("\x1b[1;1Htop\x1b[25;80HZ");
    // Writing the bottom-right cell scrolls at once.
    EXPECT_EQ(char(pc::Cell(80, 24) & 0xFF), 'Z');
    EXPECT_EQ(machine.con.curX, 1);
    EXPECT_EQ(machine.con.curY, 25);
}

TEST_F(Ansi, EraseDisplayAndLine) {
    for (const char* p : {"", "0", "1", "2"}) {
        pc::Reset();
        Play("abc\x1b[5;5Hdef\x1b[41m\x1b[" + std::string(p) + "J");
        EXPECT_EQ(pc::Cell(1, 1), 0x4720) << "ESC[" << p << "J clears the whole screen";
        EXPECT_EQ(pc::Cell(80, 25), 0x4720) << "ESC[" << p << "J clears the whole screen";
        EXPECT_EQ(machine.con.curX, 1);
        EXPECT_EQ(machine.con.curY, 1);
        EXPECT_EQ(machine.ansi.attr, 0x47) << "the attribute is not reset";
    }
    pc::Reset();
    Play("abcdef\x1b[1;3H\x1b[46m\x1b[1K");
    EXPECT_EQ(char(pc::Cell(2, 1) & 0xFF), 'b');
    EXPECT_EQ(pc::Cell(3, 1), 0x3720);
    EXPECT_EQ(pc::Cell(80, 1), 0x3720);
    EXPECT_EQ(machine.con.curX, 3) << "K leaves the cursor";
}

TEST_F(Ansi, ModeSetClearsButStaysInTheTextMode) {
    textmode(C4350);
    Play("\x1b[40;1Hxyz\x1b[=3h");
    EXPECT_EQ(pc::Cell(1, 40), pc::kBlankCell);
    EXPECT_EQ(machine.con.rows, 50);
    EXPECT_EQ(machine.con.curY, 1);
    Play("\x1b[1;1Hq\x1b[=20h\x1b[=7h");
    EXPECT_EQ(char(pc::Cell(1, 1) & 0xFF), 'q') << "modes outside 0-6, 13-19 are ignored";
    Play("\x1b[5;5Hs\x1b[=h");
    EXPECT_EQ(pc::Cell(5, 5), pc::kBlankCell) << "ESC[=h is mode 0, which clears the screen";
    // Reset mode sets the same video modes; only 7 means something else.
    Play("\x1b[9;9Hr\x1b[=13l");
    EXPECT_EQ(pc::Cell(9, 9), pc::kBlankCell) << "ESC[=13l sets mode 13, which clears the screen";
    EXPECT_EQ(machine.con.curY, 1);
}

TEST_F(Ansi, SplitSequencesAndNoKeystrokes) {
    for (char c : std::string("\x1b[3;7Hk\x1b[6n"))
        Play(std::string(1, c));
    EXPECT_EQ(char(pc::Cell(7, 3) & 0xFF), 'k');
    EXPECT_TRUE(machine.keys.empty()) << "screen output never turns into keystrokes";
}

// Output cut short in any state of a sequence: what follows is read afresh,
// and the cut sequence does nothing.
TEST_F(Ansi, ADroppedSequenceLeavesTheNextBytesTheirOwn) {
    for (const std::string cut :
         {"\x1b", "\x1b[", "\x1b[1;44", "\x1b[=7", "\x1b[\"dir", "\x1b[1;'"}) {
        SCOPED_TRACE(Printable(cut));
        pc::Reset();
        Play(cut);
        pc::AnsiDropSequence();
        Play("Z\x1b[32mY");
        EXPECT_EQ(pc::Cell(1, 1), uint16_t('Z' | 0x07 << 8));
        EXPECT_EQ(pc::Cell(2, 1), uint16_t('Y' | 0x02 << 8)) << "the next sequence is not read";
        EXPECT_EQ(machine.con.curX, 3);
        EXPECT_EQ(machine.con.curY, 1);
    }
}

} // namespace
