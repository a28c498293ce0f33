// The benchmark's lower bound on output bytes is exact: on frames of a few
// cells it finds what a search over every sequence of operations finds.
#include "bench/bound.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

vt::Colour Rgb(uint32_t v) {
    return vt::Colour{vt::Colour::Rgb, v};
}
vt::Colour Index(uint32_t v) {
    return vt::Colour{vt::Colour::Index, v};
}

vt::Screen Blank(int cols, int rows) {
    vt::Screen s;
    s.cols = cols;
    s.rows = rows;
    s.cells.resize(size_t(cols * rows));
    s.cursorVisible = false;
    return s;
}

// Screens of a few cells (3x2 unless asked) from a few glyphs (blanks and
// full blocks among them) and a few colours, 24-bit or palette ones.
vt::Screen Random(std::mt19937& rng, bool palette, int cols = 3, int rows = 2) {
    const uint32_t glyphs[] = {' ', 'A', 0x2588, 0x2500};
    const vt::Colour fgs[] = {palette ? Index(7) : Rgb(0xAAAAAA),
                              palette ? Index(14) : Rgb(0xFFFF55)};
    const vt::Colour bgs[] = {palette ? Index(0) : Rgb(0x000000),
                              palette ? Index(1) : Rgb(0x0000AA)};
    vt::Screen s = Blank(cols, rows);
    for (vt::Cell& c : s.cells) {
        c.ch = glyphs[rng() % 4];
        c.fg = fgs[rng() % 2];
        c.bg = bgs[rng() % 2];
    }
    return s;
}

TEST(Bound, EqualsASearchOfEverySequence) {
    std::mt19937 rng(19);
    int cases = 0;
    for (int i = 0; i < 60; ++i) {
        bool palette = i % 2;
        vt::Screen before = Random(rng, palette), after = before;
        // A few cells changed, or all of them.
        if (i % 5 == 4) {
            after = Random(rng, palette);
        } else {
            vt::Screen other = Random(rng, palette);
            for (int k = 0; k < 1 + i % 3; ++k) {
                size_t at = rng() % after.cells.size();
                after.cells[at] = other.cells[at];
            }
        }
        after.cursorVisible = i % 3 == 0;
        after.cursorCol = int(rng() % 3);
        after.cursorRow = int(rng() % 2);
        bound::Start start;
        if (i % 4) {
            start.col = int(rng() % 3);
            start.row = int(rng() % 2);
            start.fg = before.cells[rng() % 6].fg;
            start.bg = before.cells[rng() % 6].bg;
        }
        for (bound::Form form : {bound::Form{false, false}, bound::Form{true, false},
                                 bound::Form{false, true}, bound::Form{true, true}}) {
            uint64_t fast = bound::Bound(before, after, start, form);
            uint64_t slow = bound::BruteForce(before, after, start, form);
            ASSERT_EQ(fast, slow) << "case " << i << ", invisible free " << form.invisibleFree
                                  << ", repeat " << form.repeat;
            ++cases;
        }
    }
    EXPECT_EQ(cases, 240);
}

// Frames that are the screen before scrolled (some rows of it moved up or
// down, blanks coming in), a cell changed now and then: the bound with its
// scrolls and tab moves is what the search finds on 3x3 screens.
TEST(Bound, ScrolledFramesEqualASearchOfEverySequence) {
    std::mt19937 rng(29);
    for (int i = 0; i < 24; ++i) {
        bool palette = i % 2;
        vt::Screen before = Random(rng, palette, 3, 3), after = before;
        int top = int(rng() % 2), bottom = top + 1 + int(rng() % (2 - top));
        int count = 1 + int(rng() % (bottom - top));
        bool up = rng() % 2;
        vt::Cell blank{' ', before.cells[rng() % 9].fg, before.cells[rng() % 9].bg};
        for (int r = top; r <= bottom; ++r) {
            int from = up ? r + count : r - count;
            for (int c = 0; c < 3; ++c)
                after.cells[size_t(r * 3 + c)] =
                    from >= top && from <= bottom ? before.cells[size_t(from * 3 + c)] : blank;
        }
        if (i % 3 == 2) after.cells[rng() % 9] = Random(rng, palette, 3, 3).cells[0];
        after.cursorVisible = i % 4 == 0;
        bound::Start start;
        if (i % 5) start = bound::Start{int(rng() % 3), int(rng() % 3), blank.fg, blank.bg};
        for (bound::Form form : {bound::Form{false, false}, bound::Form{true, true, true}})
            ASSERT_EQ(bound::Bound(before, after, start, form),
                      bound::BruteForce(before, after, start, form))
                << "case " << i << ", rows " << top << "-" << bottom << (up ? " up " : " down ")
                << count << ", invisible free and repeat " << form.repeat;
    }
}

// Figures worked out by hand, as a check on the costs themselves.
TEST(Bound, KnownFrames) {
    vt::Screen before = Blank(10, 3), after = before;
    for (vt::Cell& c : before.cells)
        c = vt::Cell{' ', Rgb(0xAAAAAA), Rgb(0)};
    after = before;
    bound::Start start{0, 0, Rgb(0xAAAAAA), Rgb(0)};
    EXPECT_EQ(bound::Bound(before, after, start, {}), 0u) << "nothing changed";
    // One glyph at row 2, column 5 in the pen's colours: "ESC[2;5H" is 6
    // bytes, "LF ESC[4C" 5, then 'A'.
    after.cells[size_t(1 * 10 + 4)].ch = 'A';
    EXPECT_EQ(bound::Bound(before, after, start, {}), 6u);
    // From an unknown cursor only CUP: 6 + 1.
    EXPECT_EQ(bound::Bound(before, after, bound::Start{-1, -1, Rgb(0xAAAAAA), Rgb(0)}, {}), 7u);
    // In another foreground: "ESC[38;2;255;255;85m" (18 bytes) more.
    after.cells[size_t(1 * 10 + 4)].fg = Rgb(0xFFFF55);
    EXPECT_EQ(bound::Bound(before, after, start, {}), 24u);
    // A foreground change of blanks costs nothing when it does not show.
    vt::Screen blanks = before;
    for (vt::Cell& c : blanks.cells)
        c.fg = Rgb(0x5555FF);
    EXPECT_GT(bound::Bound(before, blanks, start, {}), 0u);
    EXPECT_EQ(bound::Bound(before, blanks, start, {true, false}), 0u);
    // A row of ten box lines (3 bytes each): one glyph and "ESC[9b" with REP.
    vt::Screen line = before;
    for (int x = 0; x < 10; ++x)
        line.cells[size_t(x)].ch = 0x2500;
    EXPECT_EQ(bound::Bound(before, line, start, {}), 30u);
    EXPECT_EQ(bound::Bound(before, line, start, {false, true}), 3u + 4u);
    // Tabs: one glyph at column 9 of row 1 from column 1: HT to column 9
    // (1 byte) against "ESC[8C" (4).
    vt::Screen tabbed = before;
    tabbed.cells[8].ch = 'A';
    EXPECT_EQ(bound::Bound(before, tabbed, start, {}), 1u + 1u);
}

// A screen of more rows than every scroll is tried on: the rows it brings
// right are found. Rows 2-4 of five move up by one, a blank row coming in:
// "ESC[2;4r" "ESC[S" "ESC[r" (12 bytes) against writing two rows again and
// erasing a third (18, 16 with REP).
TEST(Bound, AScrollInARegionIsFound) {
    vt::Screen before = Blank(6, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            before.cells[size_t(r * 6 + c)] = vt::Cell{uint32_t('A' + r), Rgb(0xAAAAAA), Rgb(0)};
    vt::Screen after = before;
    for (int c = 0; c < 6; ++c) {
        after.cells[size_t(6 + c)].ch = 'C';
        after.cells[size_t(12 + c)].ch = 'D';
        after.cells[size_t(18 + c)].ch = ' ';
    }
    bound::Start start{0, 0, Rgb(0xAAAAAA), Rgb(0)};
    EXPECT_EQ(bound::Bound(before, after, start, {}), 12u);
    EXPECT_EQ(bound::Bound(before, after, start, {true, true}), 12u);
    // Rows 2-5 up by one reach the last row: DL at row 2 ("LF ESC[M", 4
    // bytes), and the new last row "EEEEEE" written (from row 2, column 1:
    // three LFs, then one glyph and "ESC[5b" with REP).
    vt::Screen shifted = before;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            shifted.cells[size_t(r * 6 + c)].ch = uint32_t('A' + r + 1);
    EXPECT_EQ(bound::Bound(before, shifted, start, {false, true}), 4u + 3u + 1u + 4u);
}

} // namespace
