// VGA text as the page draws it: glyphs from the two character generators in
// 9-dot cells, the sixteen colours, blink, the pointer's cell and the cursor.
#include "host/web/vga_text.h"

#include "tests/support/vga_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A colour of the tests' own VGA palette as a canvas pixel (R, G, B, A in
// memory).
uint32_t Pixel(int colour) {
    const uint32_t rgb = kVga[colour];
    return (rgb >> 16) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
}

struct Screen {
    explicit Screen(int rows)
        : cells(size_t(rows) * 80, 0x0720), pixels(vga::kWidth * vga::kHeight) {
        frame.rows = rows;
        frame.cursorShape = 0;
    }
    void Draw() {
        frame.cells = cells.data();
        vga::DrawCells(frame, pixels.data());
    }
    // Where cell (x, y) does not show glyph in fg on bg: "" or what differs.
    // The ninth dot column is background, or the eighth again where
    // ninthRepeats.
    std::string Shows(int x, int y, const uint8_t* glyph, int fg, int bg,
                      bool ninthRepeats = false) const {
        const int h = vga::kHeight / frame.rows;
        for (int line = 0; line < h; ++line)
            for (int px = 0; px < 9; ++px) {
                const int bit = px < 8 ? 0x80 >> px : ninthRepeats ? 1 : 0;
                const uint32_t want = Pixel(glyph[line] & bit ? fg : bg);
                const uint32_t got =
                    pixels[size_t(((y - 1) * h + line) * vga::kWidth + (x - 1) * 9 + px)];
                if (got != want)
                    return "pixel " + std::to_string(px) + " of scanline " + std::to_string(line) +
                           " is " + std::to_string(got) + ", not " + std::to_string(want);
            }
        return "";
    }
    Frame frame;
    std::vector<uint16_t> cells;
    std::vector<uint32_t> pixels;
};

// The page draws again only the rows that changed: the others keep their
// pixels, whatever their cells now say.
TEST(VgaText, ARangeOfRowsIsDrawnAndNoOther) {
    for (int rows : {25, 50}) {
        Screen s(rows);
        const int h = vga::kHeight / rows;
        for (uint16_t& c : s.cells)
            c = 0x4FDB; // full blocks, white on red
        std::fill(s.pixels.begin(), s.pixels.end(), 0u);
        s.frame.cells = s.cells.data();
        vga::DrawCells(s.frame, s.pixels.data(), 2, 4);
        for (int y = 0; y < vga::kHeight; ++y) {
            const bool drawn = y >= 2 * h && y < 4 * h;
            EXPECT_EQ(s.pixels[size_t(y) * vga::kWidth + 4], drawn ? Pixel(15) : 0u)
                << rows << " rows, scanline " << y;
        }
    }
}

TEST(VgaText, CellsAreTheirGlyphsInTheirColoursInEitherMode) {
    for (int rows : {25, 50}) {
        Screen s(rows);
        s.cells[1 * 80 + 2] = 0x1E41;           // 'A', yellow on blue, at (3, 2)
        s.cells[(rows - 1) * 80 + 79] = 0x4FDB; // a full block, white on red, bottom right
        s.Draw();
        const auto& font = [&](uint8_t c) {
            return rows == 25 ? vga::kFont8x16[c] : vga::kFont8x8[c];
        };
        EXPECT_EQ(s.Shows(3, 2, font('A'), 14, 1), "") << rows << " rows";
        EXPECT_EQ(s.Shows(80, rows, font(0xDB), 15, 4, true), "") << rows << " rows";
        EXPECT_EQ(s.Shows(1, 1, font(' '), 7, 0), "") << rows << " rows";
    }
}

TEST(VgaText, TheNinthColumnJoinsTheLineCharactersAndIsBackgroundForTheRest) {
    // Characters each side of the C0h-DFh range, and lines that reach the
    // cell's right edge or do not.
    const struct {
        uint8_t ch;
        bool repeats;
    } cases[] = {
        {0xC4, true},  {0xC0, true},  {0xDF, true},  {0xDB, true},  {0xC5, true},
        {0xBF, false}, {0xE0, false}, {0xB3, false}, {0xB1, false}, {'M', false},
    };
    for (int rows : {25, 50}) {
        for (const auto& c : cases) {
            Screen s(rows);
            s.cells[0] = uint16_t(0x0F00 | c.ch);
            s.Draw();
            const uint8_t* glyph = rows == 25 ? vga::kFont8x16[c.ch] : vga::kFont8x8[c.ch];
            EXPECT_EQ(s.Shows(1, 1, glyph, 15, 0, c.repeats), "")
                << "character " << int(c.ch) << ", " << rows << " rows";
        }
    }
    // A row of horizontal lines is one unbroken line, 720 dots long.
    Screen s(25);
    for (int x = 0; x < 80; ++x)
        s.cells[size_t(x)] = 0x07C4;
    s.Draw();
    int line = 0;
    while (!(vga::kFont8x16[0xC4][line] & 1))
        ++line;
    for (int px = 0; px < vga::kWidth; ++px)
        ASSERT_EQ(s.pixels[size_t(line * vga::kWidth + px)], Pixel(7)) << "dot " << px;
}

TEST(VgaText, BlinkingTextShowsItsBackgroundInTheOffPhase) {
    Screen s(25);
    s.cells[0] = 0x9E41; // blinking yellow 'A' on blue
    for (bool on : {true, false}) {
        s.frame.blinkOn = on;
        s.Draw();
        EXPECT_EQ(s.Shows(1, 1, vga::kFont8x16['A'], on ? 14 : 1, 1), "") << "blink phase " << on;
    }
}

TEST(VgaText, ThePointerSwapsTheColoursOfItsCell) {
    Screen s(50);
    s.cells[2 * 80 + 4] = 0x1E41;
    s.frame.pointerShown = true;
    s.frame.pointerCol = 4;
    s.frame.pointerRow = 2;
    s.Draw();
    // Attribute 1Eh with the driver's 77h mask: light blue on brown.
    EXPECT_EQ(s.Shows(5, 3, vga::kFont8x8['A'], 9, 6), "");
    EXPECT_EQ(s.Shows(4, 3, vga::kFont8x8[' '], 7, 0), "") << "the cell beside the pointer";
}

TEST(VgaText, TheCursorIsTheBiosUnderlineOrABlockInTheTextsColour) {
    struct {
        int rows, shape;
        bool visible;
        int y, height;
    } cases[] = {
        {25, 2, true, 2 * 16 + 13, 2}, {50, 2, true, 2 * 8 + 6, 2}, {25, 1, true, 2 * 16, 16},
        {50, 1, true, 2 * 8, 8},       {25, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        Screen s(c.rows);
        s.cells[2 * 80 + 4] = 0x0C41; // light red 'A' under the cursor at (5, 3)
        s.frame.cells = s.cells.data();
        s.frame.cursorX = 5;
        s.frame.cursorY = 3;
        s.frame.cursorShape = c.shape;
        const vga::CursorBox box = vga::Cursor(s.frame);
        EXPECT_EQ(box.visible, c.visible) << c.rows << " rows, shape " << c.shape;
        if (!c.visible) continue;
        EXPECT_EQ(box.x, 36);
        EXPECT_EQ(box.width, 9);
        EXPECT_EQ(box.y, c.y) << c.rows << " rows, shape " << c.shape;
        EXPECT_EQ(box.height, c.height) << c.rows << " rows, shape " << c.shape;
        EXPECT_EQ(box.color, Pixel(12));
    }
}

TEST(VgaText, TheScreensTextIsItsRowsInUnicodeWithoutTheirTrailingSpaces) {
    Screen s(25);
    const uint8_t row1[] = {0xC9, 0xCD, 'M', 'r', 'v', 0x00, 0xDB, 0x82, 0x01};
    for (size_t i = 0; i < sizeof row1; ++i)
        s.cells[i] = uint16_t(0x1F00 | row1[i]);
    s.cells[2 * 80 + 79] = 0x0741; // the last column of row 3
    s.frame.cells = s.cells.data();
    std::string want = "\u2554\u2550Mrv \u2588\u00e9\u263a\n\n";
    want += std::string(79, ' ') + "A";
    want += std::string(22, '\n');
    EXPECT_EQ(vga::ScreenText(s.frame), want);
}

TEST(VgaText, TheFontsAreCodePage437) {
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(vga::kFont8x16[0xDB][line], 0xFF) << "full block, 8x16";
    for (int line = 0; line < 8; ++line) {
        EXPECT_EQ(vga::kFont8x8[0xDB][line], 0xFF) << "full block, 8x8";
        // The right guillemet at AFh is the left one at AEh mirrored (the
        // 8x8 font's own code page has a currency sign there).
        uint8_t left = vga::kFont8x8[0xAE][line], mirrored = 0;
        for (int b = 0; b < 8; ++b)
            if (left & (1 << b)) mirrored |= uint8_t(0x80 >> b);
        EXPECT_EQ(vga::kFont8x8[0xAF][line], mirrored) << "scanline " << line << " of the 8x8 AFh";
    }
}

} // namespace
