// Frames drawn into a real terminal emulator (libvterm): what the terminal
// shows must be the frame, whatever was drawn before, in few bytes.
#include "host/terminal/screen_writer.h"
#include "host/terminal/terminfo.h"
#include "pc/vga.h"

#include "pc/vga.h"
#include "term/cp437.h"
#include "tests/support/table.h"
#include "tests/support/terminal/utf8.h"
#include "tests/support/terminal/vt_screen.h"
#include "tests/support/vga_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A terminal of the tests' own (tests/support/terminal), in the 0-based
// cells these tests count in.
struct Term {
    Term(int cols, int rows) : screen(cols, rows, true, false) {}
    void Write(const std::string& s) { screen.Feed(s); }
    VTermScreenCell Cell(int col, int row) const { return screen.RawCell(col + 1, row + 1); }
    uint32_t Char(int col, int row) const { return Cell(col, row).chars[0]; }
    uint32_t Rgb(const VTermColor& color) const { return screen.ToRgb(color).hex(); }
    // The cursor, 0-based.
    VTermPos CursorPos() const {
        auto [col, row] = screen.Cursor();
        return VTermPos{row - 1, col - 1};
    }
    testterm::VtScreen screen;
};

struct Screen {
    std::vector<uint16_t> cells;
    Frame frame;
    explicit Screen(int rows) : cells(size_t(rows) * 80, 0x0720) {
        frame.cells = cells.data();
        frame.rows = rows;
    }
    void Put(int x, int y, uint8_t ch, uint8_t attr) { // 1-based
        cells[size_t((y - 1) * 80 + x - 1)] = uint16_t(ch | attr << 8);
    }
    void Text(int x, int y, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i)
            Put(x + int(i), y, uint8_t(text[i]), attr);
    }
    void Fill(int x, int y, int count, uint8_t ch, uint8_t attr) {
        for (int i = 0; i < count; ++i)
            Put(x + i, y, ch, attr);
    }
};

std::string Glyph(uint32_t c) {
    std::string s;
    AppendUtf8(s, c == 0 || c == 0xA0 ? ' ' : c); // the blanks show alike
    return s;
}

// What a cell shows: a blank only its background, a full block only its
// foreground; the colour that does not show is left out (-1).
struct Look {
    std::string glyph;
    int64_t fg, bg;
    bool operator==(const Look&) const = default;
};
Look Seen(const std::string& glyph, uint32_t fg, uint32_t bg) {
    if (glyph == " ") return {glyph, -1, bg};
    if (glyph == "\u2588") return {glyph, fg, -1};
    return {glyph, fg, bg};
}

// Every cell of a 24-bit terminal against the frame: the glyph, its colours
// after the blink phase and the pointer, the black border around the
// screen, and the cursor. Says the first few cells that are wrong.
void ExpectShows(Term& term, const Frame& f, int cols, int rows, const std::string& what) {
    int ox = (cols - 80) / 2, oy = (rows - f.rows) / 2, wrong = 0;
    for (int y = 0; y < rows && wrong < 5; ++y)
        for (int x = 0; x < cols && wrong < 5; ++x) {
            int sx = x - ox, sy = y - oy;
            std::string glyph = " ";
            uint32_t fg = kVga[7], bg = kVga[0];
            if (sx >= 0 && sx < 80 && sy >= 0 && sy < f.rows) {
                uint16_t cell = f.cells[sy * 80 + sx];
                uint8_t attr = uint8_t(cell >> 8);
                if (f.pointerShown && sx == f.pointerCol && sy == f.pointerRow) attr ^= 0x77;
                glyph = cp437::kUtf8[cell & 0xFF];
                bg = kVga[(attr >> 4) & 7];
                fg = (attr & 0x80) && !f.blinkOn ? bg : kVga[attr & 15];
            }
            VTermScreenCell c = term.Cell(x, y);
            std::string shown = Glyph(c.chars[0]);
            uint32_t shownFg = term.Rgb(c.fg), shownBg = term.Rgb(c.bg);
            if (Seen(shown, shownFg, shownBg) != Seen(glyph == "\u00a0" ? " " : glyph, fg, bg)) {
                ++wrong;
                char line[200];
                std::snprintf(line, sizeof line,
                              "cell %d,%d shows \"%s\" %06X on %06X instead of \"%s\" %06X on %06X",
                              x, y, shown.c_str(), shownFg, shownBg, glyph.c_str(), fg, bg);
                ADD_FAILURE() << what << ": " << line;
            }
        }
    if (f.cursorShape != 0) {
        VTermPos cursor = term.CursorPos();
        EXPECT_EQ(cursor.col, ox + f.cursorX - 1) << what << ": the cursor's column";
        EXPECT_EQ(cursor.row, oy + f.cursorY - 1) << what << ": the cursor's row";
    }
}

// Two terminals show the same cells, whatever the colour depth.
// The bytes the writer sends for `frame`, which `term` (a Term, or any
// other record of what the terminal was sent) has then been given.
template <class Terminal> std::string Draw(ScreenWriter& w, const Frame& frame, Terminal& term) {
    std::string out;
    w.Render(frame, out);
    term.Write(out);
    return out;
}

int CellsDiffering(Term& a, Term& b, int cols, int rows) {
    int n = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            VTermScreenCell p = a.Cell(x, y), q = b.Cell(x, y);
            n += Seen(Glyph(p.chars[0]), a.Rgb(p.fg), a.Rgb(p.bg)) !=
                 Seen(Glyph(q.chars[0]), b.Rgb(q.fg), b.Rgb(q.bg));
        }
    return n;
}

// A screen of text on several colours, with runs of blanks of every length.
void Busy(Screen& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 1; y <= s.frame.rows; ++y) {
        int x = 1;
        while (x <= 80) {
            int len = 1 + int(rng() % 30);
            if (len > 81 - x) len = 81 - x;
            uint8_t attr = uint8_t(rng() % 3 ? 0x07 : rng() % 256);
            uint8_t ch = rng() % 2 ? ' ' : uint8_t("A#\xC4\xDB\xFA\x00\xFF"[rng() % 7]);
            s.Fill(x, y, len, ch, attr);
            x += len;
        }
    }
}

TEST(ScreenWriter, TheTerminalShowsTheFrameCentredInExactColours) {
    Term term(100, 30);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(100, 30);
    Screen s(25);
    s.Put(1, 1, 0xDB, 0x1E);   // full block, yellow on blue
    s.Put(80, 25, 0xFA, 0x0D); // middle dot, bottom-right
    s.Put(40, 12, 0x01, 0x4F);
    std::string out = Draw(w, s.frame, term);
    // 100x30 terminal: the 80x25 screen starts at column 11, row 3.
    EXPECT_EQ(term.Char(10, 2), 0x2588u);
    EXPECT_EQ(term.Rgb(term.Cell(10, 2).fg), 0xFFFF55u);
    EXPECT_EQ(term.Rgb(term.Cell(10, 2).bg), 0x0000AAu);
    EXPECT_EQ(term.Char(89, 26), 0x00B7u);
    EXPECT_EQ(term.Rgb(term.Cell(89, 26).fg), 0xFF55FFu);
    EXPECT_EQ(term.Char(49, 13), 0x263Au);
    EXPECT_EQ(term.Rgb(term.Cell(49, 13).bg), 0xAA0000u);
    EXPECT_EQ(term.Rgb(term.Cell(0, 0).bg), 0x000000u) << "the border around the screen is black";
}

// Any size can be claimed: beyond the writer's model the frame is the one
// the model's own size gets, in the terminal's top left corner, and not a
// cell more is looked at or written (with every cell written where the
// terminal does not erase in colour).
TEST(ScreenWriter, AHugeTerminalGetsTheFrameOfTheLargestModelled) {
    for (bool colourErase : {true, false}) {
        SCOPED_TRACE(colourErase ? "erases in colour" : "does not erase in colour");
        Screen s(50);
        Busy(s, 7);
        OutputCaps caps;
        caps.colourErase = colourErase;
        auto bytes = [&](int cols, int rows) {
            ScreenWriter w(ColourDepth::True);
            w.SetCaps(caps);
            w.SetTerminalSize(cols, rows);
            std::string out;
            w.Render(s.frame, out);
            return out;
        };
        const std::string largest = bytes(ScreenWriter::kMaxCols, ScreenWriter::kMaxRows);
        EXPECT_EQ(bytes(65535, 65535), largest);
        EXPECT_EQ(bytes(65535, ScreenWriter::kMaxRows), largest);
    }
}

TEST(ScreenWriter, AOneCellChangeIsAFewBytes) {
    Term term(80, 50);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(80, 50);
    Screen s(50);
    for (int y = 1; y <= 50; ++y)
        for (int x = 1; x <= 80; ++x)
            s.Put(x, y, uint8_t('A' + (x + y) % 26), uint8_t(x % 128));
    std::string full;
    w.Render(s.frame, full);
    term.Write(full);
    s.Put(33, 17, '#', 0x2F);
    std::string change;
    w.Render(s.frame, change);
    term.Write(change);
    EXPECT_EQ(term.Char(32, 16), uint32_t('#'));
    EXPECT_EQ(term.Rgb(term.Cell(32, 16).bg), 0x00AA00u);
    EXPECT_LT(change.size(), 80u) << "one changed cell cost " << change.size() << " bytes";
    std::string none;
    w.Render(s.frame, none);
    EXPECT_EQ(none, "") << "an unchanged frame writes nothing";
}

// A frame goes out inside a synchronized update only where the terminal
// carries such updates out and could show part of the frame otherwise: the
// write (with whatever went before the frame in it) is larger than one read,
// or every frame over SSH. The terminal shows the frame either way.
TEST(ScreenWriter, ASynchronizedUpdateWrapsOnlyAFrameThatCouldTear) {
    using term::SyncFrames;
    enum Change { OneCell, WholeScreen, Nothing };
    struct Case {
        const char* what;
        SyncFrames sync;
        Change change;
        int over; // bytes before the frame in the same write: -1 none,
                  // else as many as bring the write to the limit and over
        bool wrapped;
    };
    const Case cases[] = {
        {"not carried out, a whole screen", SyncFrames::None, WholeScreen, -1, false},
        {"a whole screen", SyncFrames::Large, WholeScreen, -1, true},
        {"one cell", SyncFrames::Large, OneCell, -1, false},
        {"one cell filling the write to the limit", SyncFrames::Large, OneCell, 0, false},
        {"one cell in a write one byte over", SyncFrames::Large, OneCell, 1, true},
        {"one cell, every frame", SyncFrames::Every, OneCell, -1, true},
        {"nothing changed, every frame", SyncFrames::Every, Nothing, -1, false},
    };
    ForEachCase(cases, [](const Case& c) {
        Term term(80, 50);
        ScreenWriter w(ColourDepth::True);
        w.SetTerminalSize(80, 50);
        w.SetSyncFrames(c.sync);
        Screen s(50);
        Busy(s, 7);
        std::string out;
        if (c.change != WholeScreen) {
            w.Render(s.frame, out);
            term.Write(out);
            if (c.change == OneCell) s.Put(40, 20, '#', 0x2F);
        }
        out.clear();
        if (c.over >= 0) {
            ScreenWriter alone = w;
            std::string bare;
            alone.Render(s.frame, bare);
            out.assign(ScreenWriter::kOneReadBytes - bare.size() + size_t(c.over), '\a');
        }
        const size_t begin = out.size();
        w.Render(s.frame, out);
        term.Write(out);
        ExpectShows(term, s.frame, 80, 50, c.what);
        std::string_view frame = std::string_view(out).substr(begin);
        if (c.wrapped) {
            EXPECT_EQ(frame.substr(0, 8), "\x1b[?2026h");
            EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
        } else {
            EXPECT_EQ(frame.find("\x1b[?2026"), std::string_view::npos) << frame.size() << " bytes";
        }
        if (c.change == Nothing) {
            EXPECT_EQ(frame, "");
        }
    });
    // The notice of a terminal too small: a small write.
    for (SyncFrames sync : {SyncFrames::Large, SyncFrames::Every}) {
        ScreenWriter w(ColourDepth::True);
        w.SetTerminalSize(60, 20);
        w.SetSyncFrames(sync);
        std::string out;
        w.RenderTooSmall(80, 50, out);
        EXPECT_EQ(out.find("\x1b[?2026h") == 0, sync == SyncFrames::Every) << out;
    }
}

// One frame after another, each drawn over what the terminal shows, must
// leave the terminal showing exactly the last frame.
TEST(ScreenWriter, EachChangeLeavesTheTerminalShowingTheFrame) {
    struct Case {
        const char* what;
        int cols, rows;
        int beforeRows, afterRows;
        std::function<void(Screen&)> before, after;
    };
    auto text = [](Screen& s) {
        for (int y = 1; y <= s.frame.rows; ++y)
            s.Text(1, y,
                   "The house was on Morvane Road, right at the end where the buses turn around.",
                   0x1F);
    };
    const Case cases[] = {
        {"blanks in the row's colours at the end of the row, 80 columns", 80, 25, 25, 25, text,
         [&](Screen& s) {
             text(s);
             s.Fill(40, 3, 41, ' ', 0x1F);
             s.Fill(60, 4, 21, 0x00, 0x1E);
         }},
        {"blanks on black at the end of the row, into the border", 100, 30, 25, 25, text,
         [&](Screen& s) {
             text(s);
             s.Fill(30, 5, 51, ' ', 0x07);
             s.Fill(1, 6, 80, 0xFF, 0x07);
         }},
        {"blanks in colour at the end of the row, before the border", 100, 30, 25, 25, text,
         [&](Screen& s) {
             text(s);
             s.Fill(30, 5, 51, ' ', 0x4F);
         }},
        {"runs of blanks in the middle of a row", 100, 30, 25, 25, text,
         [&](Screen& s) {
             text(s);
             s.Fill(5, 2, 20, ' ', 0x1F);
             s.Fill(30, 2, 3, ' ', 0x1F);
             s.Fill(40, 2, 9, ' ', 0x2A);
             s.Fill(50, 2, 1, ' ', 0x1F);
         }},
        {"words changed between unchanged blanks", 100, 30, 25, 25, text,
         [&](Screen& s) {
             for (int y = 1; y <= 25; ++y)
                 s.Text(
                     1, y,
                     "The hause wes an Morvane Ruad, rught ot thu und whure tha bises tirn arund.",
                     0x1F);
         }},
        {"colours changed, glyphs kept", 100, 30, 25, 25, text,
         [&](Screen& s) {
             text(s);
             for (int x = 1; x <= 80; ++x) {
                 s.cells[size_t(2 * 80 + x - 1)] ^= 0x7000;
                 s.cells[size_t(3 * 80 + x - 1)] ^= 0x0300;
             }
         }},
        {"a taller screen in the middle of the terminal", 100, 52, 25, 50, text,
         [&](Screen& s) {
             Busy(s, 7);
             s.Text(1, 14, "The house was on Morvane Road", 0x1F);
         }},
        {"a shorter screen", 100, 52, 50, 25, [](Screen& s) { Busy(s, 8); }, text},
        {"a changed screen of the same size", 100, 52, 50, 50, [](Screen& s) { Busy(s, 9); },
         [](Screen& s) { Busy(s, 10); }},
        {"the pointer on a cell", 100, 30, 25, 25, text,
         [&](Screen& s) {
             text(s);
             s.frame.pointerShown = true;
             s.frame.pointerCol = 79;
             s.frame.pointerRow = 10;
         }},
        {"blinking text in its off phase", 100, 30, 25, 25,
         [](Screen& s) { s.Text(10, 10, "PRESS A KEY", 0x8E); },
         [](Screen& s) {
             s.Text(10, 10, "PRESS A KEY", 0x8E);
             s.frame.blinkOn = false;
         }},
        {"everything changed", 100, 52, 50, 50, [](Screen& s) { Busy(s, 11); },
         [](Screen& s) {
             for (int y = 1; y <= 50; ++y)
                 for (int x = 1; x <= 80; ++x)
                     s.Put(x, y, uint8_t(0xB0 + (x * y) % 40), uint8_t((x + 3 * y) % 256));
         }},
    };
    for (const Case& c : cases) {
        for (bool cursor : {false, true}) {
            Term term(c.cols, c.rows);
            ScreenWriter w(ColourDepth::True);
            w.SetTerminalSize(c.cols, c.rows);
            Screen before(c.beforeRows), after(c.afterRows);
            c.before(before);
            c.after(after);
            before.frame.cursorShape = after.frame.cursorShape = cursor ? 2 : 0;
            after.frame.cursorX = 80;
            after.frame.cursorY = 3;
            std::string out;
            w.Render(before.frame, out);
            term.Write(out);
            ExpectShows(term, before.frame, c.cols, c.rows, std::string(c.what) + ", before");
            out.clear();
            w.Render(after.frame, out);
            term.Write(out);
            ExpectShows(term, after.frame, c.cols, c.rows,
                        std::string(c.what) + (cursor ? ", with the cursor" : ""));
        }
    }
}

// The shortcuts a terminal may or may not carry out, each way.
constexpr OutputCaps kEveryCaps[] = {{term::Repeat::None, true},
                                     {term::Repeat::Any, true},
                                     {term::Repeat::Ascii, true},
                                     {term::Repeat::None, false},
                                     {term::Repeat::Any, false},
                                     {term::Repeat::Any, true, true},
                                     {term::Repeat::Any, true, false, true},
                                     {term::Repeat::None, false, false, true}};

// How many cells of `term` differ from a fresh terminal that a fresh writer
// drew `frame` on (100x52).
int CellsUnlikeAFreshDrawing(Term& term, ColourDepth depth, const OutputCaps& caps,
                             const Frame& frame) {
    Term fresh(100, 52);
    ScreenWriter f(depth);
    f.SetTerminalSize(100, 52);
    f.SetCaps(caps);
    std::string all;
    f.Render(frame, all);
    fresh.Write(all);
    return CellsDiffering(term, fresh, 100, 52);
}

// Many random changes in a row, in every colour depth and with each set of
// shortcuts: the terminal always shows what a fresh drawing of the frame
// shows.
TEST(ScreenWriter, RandomChangesMatchAFreshDrawing) {
    for (ColourDepth depth : {ColourDepth::True, ColourDepth::Indexed256, ColourDepth::Ansi16})
        for (const OutputCaps& caps : kEveryCaps) {
            Term term(100, 52);
            ScreenWriter w(depth);
            w.SetCaps(caps);
            w.SetTerminalSize(100, 52);
            std::mt19937 rng(5);
            for (int step = 0; step < 40; ++step) {
                Screen s(step % 5 == 4 ? 25 : 50);
                Busy(s, uint32_t(step / 3));
                // Sparse changes on top of a screen that stays for a few steps.
                for (int i = int(rng() % 200); i > 0; --i)
                    s.cells[rng() % s.cells.size()] = uint16_t(rng());
                s.frame.cursorShape = int(rng() % 3);
                s.frame.cursorX = 1 + int(rng() % 80);
                s.frame.cursorY = 1 + int(rng() % 25);
                s.frame.pointerShown = rng() % 2;
                s.frame.pointerCol = int(rng() % 80);
                s.frame.pointerRow = int(rng() % 25);
                s.frame.blinkOn = rng() % 2;
                std::string out = Draw(w, s.frame, term);
                ASSERT_EQ(CellsUnlikeAFreshDrawing(term, depth, caps, s.frame), 0)
                    << "step " << step << " in colour depth " << int(depth) << ", repeat "
                    << int(caps.repeat) << ", colour erase " << caps.colourErase
                    << ": cells differ from a fresh drawing";
                if (depth == ColourDepth::True)
                    ExpectShows(term, s.frame, 100, 52, "step " + std::to_string(step));
            }
        }
}

// The answer to a key: one small change on a screen that otherwise stays,
// the cursor, the pointer or the blink phase coming to or leaving rows
// whose cells did not change. The terminal shows what a fresh drawing does.
TEST(ScreenWriter, SmallChangesOnAStillScreenMatchAFreshDrawing) {
    for (ColourDepth depth : {ColourDepth::True, ColourDepth::Indexed256, ColourDepth::Ansi16})
        for (const OutputCaps& caps : kEveryCaps) {
            Term term(100, 52);
            ScreenWriter w(depth);
            w.SetCaps(caps);
            w.SetTerminalSize(100, 52);
            Screen s(50);
            Busy(s, 4);
            s.Text(20, 30, "PRESS A KEY", 0x8E);
            s.frame.cursorShape = 2;
            std::mt19937 rng(6);
            const char* const kinds[] = {"the cursor moved", "the pointer moved",
                                         "the pointer shown or hidden", "the blink phase",
                                         "one cell changed"};
            for (int step = 0; step < 60; ++step) {
                int kind = step % 5;
                switch (kind) {
                case 0:
                    s.frame.cursorX = 1 + int(rng() % 80);
                    s.frame.cursorY = 1 + int(rng() % 50);
                    break;
                case 1:
                    s.frame.pointerCol = int(rng() % 80);
                    s.frame.pointerRow = int(rng() % 50);
                    break;
                case 2:
                    s.frame.pointerShown = !s.frame.pointerShown;
                    break;
                case 3:
                    s.frame.blinkOn = !s.frame.blinkOn;
                    break;
                default:
                    s.cells[rng() % s.cells.size()] = uint16_t(rng());
                }
                std::string out = Draw(w, s.frame, term);
                std::string what = "step " + std::to_string(step) + " (" + kinds[kind] +
                                   "), colour depth " + std::to_string(int(depth)) + ", repeat " +
                                   std::to_string(int(caps.repeat)) + ", colour erase " +
                                   std::to_string(caps.colourErase);
                ASSERT_EQ(CellsUnlikeAFreshDrawing(term, depth, caps, s.frame), 0) << what;
                if (depth == ColourDepth::True) ExpectShows(term, s.frame, 100, 52, what);
            }
        }
}

// Rows of text moving up or down inside a region of the screen, as the
// article's page and line steps move them, new rows coming in (text or
// blank), the cursor and pointer anywhere: the terminal shows what a fresh
// drawing does, with or without scrolling, and where the terminal scrolls
// a region (and fills the rows that come in with the colour set) a page
// step goes out as one scroll and the rows that come in, in fewer bytes
// than without.
TEST(ScreenWriter, RowsThatMoveAreScrolledWhereTheTerminalScrolls) {
    struct Step {
        int top, bottom, count; // 1-based rows of the screen
        bool up, blankIn;
    };
    const Step steps[] = {{18, 34, 16, true, false}, {18, 34, 16, false, false},
                          {18, 34, 1, true, false},  {18, 34, 1, false, true},
                          {2, 49, 5, true, true},    {1, 50, 3, false, false},
                          {10, 12, 2, true, false}};
    for (ColourDepth depth : {ColourDepth::True, ColourDepth::Indexed256, ColourDepth::Ansi16})
        for (const OutputCaps& caps : kEveryCaps) {
            Term term(100, 52), termN(100, 52);
            // n draws the same frames without scrolling.
            OutputCaps noScroll = caps;
            noScroll.scroll = false;
            ScreenWriter w(depth), n(depth);
            w.SetCaps(caps);
            n.SetCaps(noScroll);
            w.SetTerminalSize(100, 52);
            n.SetTerminalSize(100, 52);
            Screen s(50);
            Busy(s, 7);
            Draw(w, s.frame, term);
            Draw(n, s.frame, termN);
            std::mt19937 rng(8);
            for (size_t i = 0; i < std::size(steps); ++i) {
                const Step& st = steps[i];
                Screen fresh(50);
                Busy(fresh, uint32_t(20 + i));
                std::vector<uint16_t> old = s.cells;
                for (int y = st.top; y <= st.bottom; ++y) {
                    int from = st.up ? y + st.count : y - st.count;
                    for (int x = 0; x < 80; ++x) {
                        size_t at = size_t((y - 1) * 80 + x);
                        s.cells[at] = from >= st.top && from <= st.bottom
                                          ? old[size_t((from - 1) * 80 + x)]
                                      : st.blankIn ? uint16_t(0x1720)
                                                   : fresh.cells[at];
                    }
                }
                s.frame.cursorShape = int(rng() % 3);
                s.frame.cursorX = 1 + int(rng() % 80);
                s.frame.cursorY = 1 + int(rng() % 50);
                s.frame.pointerShown = rng() % 2;
                s.frame.pointerCol = int(rng() % 80);
                s.frame.pointerRow = int(rng() % 50);
                std::string what =
                    "step " + std::to_string(i) + ", colour depth " + std::to_string(int(depth)) +
                    ", repeat " + std::to_string(int(caps.repeat)) + ", colour erase " +
                    std::to_string(caps.colourErase) + ", scroll " + std::to_string(caps.scroll);
                std::string out = Draw(w, s.frame, term);
                std::string without = Draw(n, s.frame, termN);
                ASSERT_EQ(CellsUnlikeAFreshDrawing(term, depth, caps, s.frame), 0) << what;
                if (depth == ColourDepth::True) ExpectShows(term, s.frame, 100, 52, what);
                if (i == 0 && caps.scroll && caps.colourErase) {
                    EXPECT_LT(out.size(), without.size()) << what;
                    // The page step: rows 18-34 of the screen are rows 19-35
                    // of the terminal.
                    EXPECT_NE(out.find("\x1b[19;35r\x1b[35d" + std::string(16, '\n') + "\x1b[r"),
                              std::string::npos)
                        << what << ": " << testing::PrintToString(out.substr(0, 80));
                }
            }
        }
}

// Which cells of a terminal last got a glyph, and which were last erased.
struct PrintedCells {
    PrintedCells(int width, int height)
        : cols(width), vt(vterm_new(height, width)), printed(size_t(width * height), false) {
        vterm_set_utf8(vt, 1);
        VTermState* state = vterm_obtain_state(vt);
        vterm_state_set_callbacks(state, &kCallbacks, this);
        vterm_state_reset(state, 1);
    }
    ~PrintedCells() { vterm_free(vt); }
    void Write(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
    bool Printed(int col, int row) const { return printed[size_t(row * cols + col)]; }

    static int Glyph(VTermGlyphInfo*, VTermPos pos, void* user) {
        auto* self = static_cast<PrintedCells*>(user);
        self->printed[size_t(pos.row * self->cols + pos.col)] = true;
        return 1;
    }
    static int Erase(VTermRect r, int, void* user) {
        auto* self = static_cast<PrintedCells*>(user);
        for (int y = r.start_row; y < r.end_row; ++y)
            for (int x = r.start_col; x < r.end_col; ++x)
                self->printed[size_t(y * self->cols + x)] = false;
        return 1;
    }
    static constexpr VTermStateCallbacks kCallbacks = {Glyph,   nullptr, nullptr, nullptr,
                                                       Erase,   nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr};
    int cols;
    VTerm* vt;
    std::vector<bool> printed;
};

// tmux keeps no foreground colour for erased cells, and a terminal may draw
// the cursor in the colour of the cell under it: that cell is always written.
TEST(ScreenWriter, TheCellUnderTheCursorIsWrittenNotLeftErased) {
    PrintedCells term(100, 30);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(100, 30);
    Screen s(25);
    s.Text(1, 23, "Are you ready? (Y/N)      Yer' Choice: ", 0x07);
    s.frame.cursorX = 40;
    s.frame.cursorY = 23;
    s.frame.cursorShape = 2;
    std::string out = Draw(w, s.frame, term);
    EXPECT_TRUE(term.Printed(10 + 39, 2 + 22))
        << "a blank like the cleared terminal, under the cursor";
    // The row is erased, then the cursor comes to a cell in it.
    s.Fill(1, 10, 80, '#', 0x1F);
    out = Draw(w, s.frame, term);
    s.Fill(1, 10, 80, ' ', 0x1F);
    out = Draw(w, s.frame, term);
    EXPECT_FALSE(term.Printed(10 + 49, 2 + 9)) << "the row of blanks was not erased";
    s.frame.cursorX = 50;
    s.frame.cursorY = 10;
    out = Draw(w, s.frame, term);
    EXPECT_TRUE(term.Printed(10 + 49, 2 + 9)) << "an erased blank under the cursor: " << out;
}

// After the terminal was someone else's (the picture viewer, the shell
// after Ctrl+Z), the cursor and colours stand anywhere.
TEST(ScreenWriter, AfterTheTerminalWasHandedBackEverythingIsDrawnAgain) {
    Term term(100, 30);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(100, 30);
    Screen s(25);
    Busy(s, 3);
    // The cursor left where the next frame's first cell is.
    s.Put(1, 1, 'M', 0x1E);
    s.frame.cursorX = 1;
    s.frame.cursorY = 1;
    std::string out = Draw(w, s.frame, term);
    term.Write("\x1b[0m\x1b[2J\x1b[7;33H\x1b[31;44mthe shell was here\x1b[5;12r\x1b[12;1H");
    w.Invalidate();
    out = Draw(w, s.frame, term);
    ExpectShows(term, s.frame, 100, 30, "the frame drawn again");
}

TEST(ScreenWriter, BlankRunsAreErasedNotSpelledOut) {
    Term term(100, 30);
    ScreenWriter w(ColourDepth::Ansi16);
    w.SetTerminalSize(100, 30);
    Screen s(25);
    s.Fill(1, 5, 80, '#', 0x1F);
    std::string out = Draw(w, s.frame, term);
    s.Fill(11, 5, 20, ' ', 0x1F);
    out.clear();
    w.Render(s.frame, out);
    EXPECT_EQ(out.find(std::string(20, ' ')), std::string::npos)
        << "a run of 20 blanks was sent as spaces: " << out;
}

// A blank shows only its background and a full block only its foreground:
// a change of the colour that does not show costs nothing, and a blank takes
// whatever foreground saves a colour sequence.
TEST(ScreenWriter, ColoursThatDoNotShowAreNotSent) {
    Term term(80, 25);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Fill(1, 3, 80, ' ', 0x1F);
    s.Fill(1, 4, 80, 0xDB, 0x1E);
    s.Text(1, 5, "Morvane", 0x1E);
    std::string out = Draw(w, s.frame, term);
    s.Fill(1, 3, 80, 0x00, 0x14); // other blanks, another foreground
    s.Fill(1, 4, 80, 0xDB, 0x7E); // the block on another background
    out = Draw(w, s.frame, term);
    EXPECT_EQ(out, "") << "invisible colours were sent";
    ExpectShows(term, s.frame, 80, 25, "invisible colours changed");
    // Blanks on blue between yellow words: one foreground for the row.
    s.Text(1, 6, "Road", 0x1E);
    s.Fill(5, 6, 10, ' ', 0x1A);
    s.Text(15, 6, "End", 0x1E);
    out = Draw(w, s.frame, term);
    ExpectShows(term, s.frame, 80, 25, "a row of words and blanks");
    size_t colours = 0;
    for (size_t at = out.find("38;2;"); at != std::string::npos; at = out.find("38;2;", at + 1))
        ++colours;
    EXPECT_LE(colours, 1u) << "the blanks between words changed the foreground: " << out;
    // A full block, then blanks on red: the block takes the red background
    // with its foreground, and the blanks need no sequence of their own.
    s.Put(1, 7, 0xDB, 0x0E);
    s.Fill(2, 7, 10, ' ', 0x4E);
    out = Draw(w, s.frame, term);
    ExpectShows(term, s.frame, 80, 25, "a block before blanks");
    size_t sequences = 0;
    for (size_t at = out.find("m"); at != std::string::npos; at = out.find("m", at + 1))
        ++sequences;
    EXPECT_EQ(sequences, 1u) << "the blanks after the block set their colours again: "
                             << testing::PrintToString(out);
}

// Runs of one glyph in one colour go out as the glyph and a repeat only
// where the terminal showed it repeats that glyph: tmux repeats only ASCII,
// mosh and rxvt-unicode nothing.
TEST(ScreenWriter, RunsAreRepeatedOnlyAfterGlyphsTheTerminalRepeats) {
    struct Case {
        term::Repeat repeat;
        bool box, ascii;
    } cases[] = {
        {term::Repeat::None, false, false},
        {term::Repeat::Ascii, false, true},
        {term::Repeat::Any, true, true},
    };
    for (const Case& c : cases) {
        Term term(100, 30);
        ScreenWriter w(ColourDepth::True);
        w.SetCaps({c.repeat, true});
        w.SetTerminalSize(100, 30);
        Screen s(25);
        s.Fill(2, 4, 78, 0xC4, 0x1F); // a box line
        s.Fill(1, 8, 80, 0xB1, 0x13); // a shade field
        s.Fill(11, 9, 40, ' ', 0x4F);
        s.Fill(1, 12, 70, '=', 0x1E);
        std::string out = Draw(w, s.frame, term);
        std::string what = "repeat " + std::to_string(int(c.repeat));
        ExpectShows(term, s.frame, 100, 30, what);
        EXPECT_EQ(out.find("\u2500\x1b[77b") != std::string::npos, c.box)
            << what << ", the box line: " << testing::PrintToString(out);
        EXPECT_EQ(out.find("=\x1b[69b") != std::string::npos, c.ascii)
            << what << ", the ASCII run: " << testing::PrintToString(out);
        // Nothing but ASCII before any repeat where only ASCII repeats.
        for (size_t at = out.find('b'); at != std::string::npos; at = out.find('b', at + 1)) {
            size_t csi = out.rfind("\x1b[", at);
            if (csi == std::string::npos || csi == 0 ||
                out.find_first_not_of("0123456789", csi + 2) != at)
                continue;
            EXPECT_NE(c.repeat, term::Repeat::None) << what << ": a repeat";
            if (c.repeat == term::Repeat::Ascii) {
                EXPECT_LT(uint8_t(out[csi - 1]), 0x80)
                    << what << ": a repeat after a non-ASCII glyph";
            }
        }
        if (c.repeat == term::Repeat::Any) {
            EXPECT_LT(out.size(), 300u) << testing::PrintToString(out);
        }
    }
}

// Inside GNU screen an erased cell shows the terminal's default background,
// whatever colour was set: without colour erase every cell is written.
TEST(ScreenWriter, WithoutColourEraseEveryCellIsWritten) {
    for (bool repeat : {false, true}) {
        PrintedCells term(100, 52);
        ScreenWriter w(ColourDepth::Ansi16);
        w.SetCaps({repeat ? term::Repeat::Any : term::Repeat::None, false});
        w.SetTerminalSize(100, 52);
        Screen before(25), after(50);
        Busy(before, 4);
        Busy(after, 5);
        after.Fill(1, 7, 80, ' ', 0x10);
        std::string out;
        for (Screen* s : {&before, &after, &before}) {
            w.Render(s->frame, out);
            term.Write(out);
            int erased = 0;
            for (int y = 0; y < 52; ++y)
                for (int x = 0; x < 100; ++x)
                    erased += !term.Printed(x, y);
            EXPECT_EQ(erased, 0) << "cells left to an erase, repeat " << repeat << ": "
                                 << testing::PrintToString(out.substr(0, 400));
            out.clear();
        }
    }
}

// Plain output (the smoke test's reference drawing): every cell of a
// changed row printed, nothing erased, each row placed absolutely, no other
// cursor move, whatever shortcuts the terminal has.
TEST(ScreenWriter, PlainOutputWritesEveryCellAndTakesNoShortcut) {
    PrintedCells printed(100, 52);
    Term term(100, 52);
    ScreenWriter w(ColourDepth::True);
    w.SetCaps({term::Repeat::Any, true, true});
    w.SetTerminalSize(100, 52);
    Screen before(25), after(50);
    Busy(before, 4);
    Busy(after, 5);
    after.Fill(1, 7, 80, ' ', 0x10);
    after.Fill(1, 9, 80, 0xC4, 0x1F);
    after.frame.cursorX = 30;
    after.frame.cursorY = 9;
    std::string out;
    for (Screen* s : {&before, &after, &before}) {
        out.clear();
        w.Render(s->frame, out);
        printed.Write(out);
        term.Write(out);
        ExpectShows(term, s->frame, 100, 52, "plain");
        int unprinted = 0;
        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 100; ++x)
                unprinted += !printed.Printed(x, y);
        EXPECT_EQ(unprinted, 0) << testing::PrintToString(out.substr(0, 300));
        for (char c : {'\n', '\r', '\b'})
            EXPECT_EQ(out.find(c), std::string::npos) << int(c);
        // Every control sequence: CUP, SGR, the scrolling region reset, the
        // cursor's shape and whether it shows.
        for (size_t at = out.find("\x1b["); at != std::string::npos;
             at = out.find("\x1b[", at + 1)) {
            size_t end =
                out.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at + 2);
            ASSERT_NE(end, std::string::npos);
            std::string seq = out.substr(at + 2, end - at - 1);
            char final = seq.back();
            bool ok = final == 'm' || seq == "r" || seq == "?25h" || seq == "?25l" ||
                      seq == "1 q" || seq == "3 q" ||
                      (final == 'H' && (seq == "H" || seq.find(';') == std::string::npos ||
                                        s->frame.cursorShape != 0));
            EXPECT_TRUE(ok) << "a shortcut: ESC [" << seq;
        }
    }
}

// A hidden cursor is left at the top-left after every frame, however the
// frame ended (a change on the bottom row, a redraw, a change of size), so
// that a terminal shrunk meanwhile scrolls nothing away; a visible one
// stands where the frame puts it.
TEST(ScreenWriter, AHiddenCursorWaitsAtTheTopLeft) {
    for (bool plain : {false, true}) {
        Term term(100, 52);
        ScreenWriter w(ColourDepth::True);
        w.SetCaps({term::Repeat::Any, true, plain});
        w.SetTerminalSize(100, 52);
        Screen s(50);
        Busy(s, 7);
        s.frame.cursorShape = 0;
        std::string out = Draw(w, s.frame, term);
        for (int step = 0; step < 3; ++step) {
            s.Fill(70, 50, 11, uint8_t('a' + step), 0x1E); // the bottom row's end
            out = Draw(w, s.frame, term);
            EXPECT_EQ(term.CursorPos().row, 0)
                << "plain " << plain << ": " << testing::PrintToString(out);
            EXPECT_EQ(term.CursorPos().col, 0) << "plain " << plain;
        }
        // Nothing changed: nothing to write, the cursor still there.
        EXPECT_EQ(Draw(w, s.frame, term), "");
        s.frame.cursorShape = 1;
        s.frame.cursorX = 40;
        s.frame.cursorY = 50;
        Draw(w, s.frame, term);
        EXPECT_EQ(term.CursorPos().row, 1 + 49) << "a visible cursor where it is";
        s.frame.cursorShape = 0;
        Draw(w, s.frame, term);
        EXPECT_EQ(term.CursorPos().row, 0) << "hidden again";
    }
}

// The entries of ncurses-base, read with libtinfo as the reader reads them.
TEST(ScreenWriter, TheTerminalsEntryIsRead) {
    struct Case {
        const char* term;
        bool known, bce;
    };
    const Case cases[] = {
        {"xterm-256color", true, true},
        {"screen", true, false},
        {"no-such-terminal-here", false, false},
    };
    for (const Case& c : cases) {
        TermDescription d = DescribeTerminal(c.term);
        EXPECT_EQ(d.known, c.known) << c.term;
        EXPECT_EQ(d.bce, c.bce) << c.term;
    }
}

// A run of blanks to erase starts where the cursor stands when the cells
// before it are blanks of the same background already: no move to it.
TEST(ScreenWriter, AnEraseStartsWhereTheCursorStands) {
    Term term(80, 25);
    ScreenWriter w(ColourDepth::Ansi16);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Fill(1, 3, 80, '#', 0x07);
    for (int y = 4; y <= 8; ++y)
        s.Fill(3, y, 78, '#', 0x07);
    s.frame.cursorShape = 0;
    std::string out = Draw(w, s.frame, term);
    for (int y = 3; y <= 8; ++y)
        s.Fill(1, y, 80, ' ', 0x07);
    out = Draw(w, s.frame, term);
    ExpectShows(term, s.frame, 80, 25, "the rows erased");
    // From the top-left, where the hidden cursor waits, and back there.
    EXPECT_EQ(out, "\n\n\x1b[K\n\x1b[K\n\x1b[K\n\x1b[K\n\x1b[K\n\x1b[K\x1b[H")
        << testing::PrintToString(out);
}

TEST(ScreenWriter, ANewScreenSizeKeepsTheCellsThatMatch) {
    Term term(100, 52);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(100, 52);
    Screen small(25), tall(50);
    // The same words at the same place on the terminal, on both screens.
    small.Text(5, 6, "Morvane Road", 0x1E);
    tall.Text(5, 6 + 12, "Morvane Road", 0x1E);
    std::string out;
    w.Render(small.frame, out);
    term.Write(out);
    out.clear();
    w.Render(tall.frame, out);
    term.Write(out);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the terminal was cleared";
    EXPECT_EQ(out.find("Road"), std::string::npos) << "cells that stay were drawn again: " << out;
    ExpectShows(term, tall.frame, 100, 52, "the taller screen");
}

TEST(ScreenWriter, PointerBlinkAndCursor) {
    Term term(80, 25);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Put(5, 5, 'P', 0x1E);
    s.Put(6, 5, 'B', 0x8C); // blinking light red on black
    s.frame.pointerShown = true;
    s.frame.pointerCol = 4;
    s.frame.pointerRow = 4;
    s.frame.blinkOn = false;
    s.frame.cursorX = 10;
    s.frame.cursorY = 7;
    s.frame.cursorShape = 2;
    std::string out = Draw(w, s.frame, term);
    // The pointer inverts the colours (attribute XOR 77h), as the DOS text
    // pointer drew it: yellow on blue becomes light blue on brown.
    EXPECT_EQ(term.Char(4, 4), uint32_t('P'));
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).fg), 0x5555FFu);
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).bg), 0xAA5500u);
    // In the off phase a blinking character shows as its background.
    EXPECT_EQ(term.Rgb(term.Cell(5, 4).fg), term.Rgb(term.Cell(5, 4).bg));
    VTermPos cursor = term.CursorPos();
    EXPECT_EQ(cursor.col, 9);
    EXPECT_EQ(cursor.row, 6);
    // The terminal's cursor was hidden when the reader took it over: the
    // first frame with a cursor must show it.
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the first frame left the cursor hidden";

    s.frame.pointerShown = false;
    s.frame.blinkOn = true;
    out = Draw(w, s.frame, term);
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).bg), 0x0000AAu)
        << "the cell under a hidden pointer shows its own colours";
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).fg), 0xFFFF55u);
    EXPECT_NE(term.Rgb(term.Cell(5, 4).fg), term.Rgb(term.Cell(5, 4).bg));
}

TEST(ScreenWriter, ControlBytesInCellsAreGlyphsNotCommands) {
    Term term(80, 25);
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Put(1, 25, 'Z', 0x07);
    const uint8_t hostile[] = {0x1B, '[', '2', 'J', 0x07, 0x0D, 0x0A, 0x9B, 0x00};
    for (int i = 0; i < 9; ++i)
        s.Put(1 + i, 1, hostile[i], 0x07);
    std::string out = Draw(w, s.frame, term);
    const uint32_t shown[] = {0x2190, '[', '2', 'J', 0x2022, 0x266A, 0x25D9, 0x00A2, ' '};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(term.Char(i, 0) ? term.Char(i, 0) : ' ', shown[i])
            << "cell " << i + 1 << " of byte 0x" << std::hex << int(hostile[i]);
    EXPECT_EQ(term.Char(0, 24), uint32_t('Z')) << "a byte in a cell cleared the terminal";
}

TEST(ScreenWriter, HistoryKeepsRowsUpToTheCursor) {
    ScreenWriter w(ColourDepth::Ansi16);
    Screen s(25);
    const std::string line = "Morvane (MRV)";
    for (size_t i = 0; i < line.size(); ++i)
        s.Put(int(i) + 1, 1, uint8_t(line[i]), 0x07);
    s.Put(1, 2, 'X', 0x07);
    s.frame.cursorX = 1;
    s.frame.cursorY = 4;
    Term term(80, 10);
    term.Write(w.RenderHistory(s.frame));
    EXPECT_EQ(term.Char(0, 0), uint32_t('M'));
    EXPECT_EQ(term.Char(0, 1), uint32_t('X'));
    VTermPos cursor = term.CursorPos();
    EXPECT_EQ(cursor.row, 3) << "rows 1-3 kept, the shell goes on on row 4";
    EXPECT_EQ(cursor.col, 0);
}

// What a terminal showing one byte a cell is sent as text: the output with
// its control sequences and control bytes taken out.
std::string TextIn(const std::string& out) {
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t b = uint8_t(out[i]);
        if (b == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
            i += 2;
            while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E))
                ++i;
        } else if (b == 0x1B) {
            ++i;
        } else if (b >= 0x20) {
            text += char(b);
        }
    }
    return text;
}

TEST(ScreenWriter, EightBitTerminalsGetOneByteACell) {
    struct Case {
        uint8_t cp437;
        const char* sent;
    } cases[] = {
        {0x82, "\xE9"}, // é
        {0x9C, "\xA3"}, // £
        {0x9D, "\xA5"}, // ¥
        {0xAB, "\xBD"}, // ½
        {0xAC, "\xBC"}, // ¼
        {0xAD, "\xA1"}, // ¡
        {0xA8, "\xBF"}, // ¿
        {0xAE, "\xAB"}, // «
        {0xE1, "\xDF"}, // ß
        {0xF1, "\xB1"}, // ±
        {0xFD, "\xB2"}, // ²
        {0xFA, "\xB7"}, // the middle dot
        {0xE6, "\xB5"}, // µ
        {0xC4, "-"},    // box drawing
        {0xCD, "-"},    {0xB3, "|"},    {0xBA, "|"},
        {0xC9, "+"},    {0xC5, "+"},    {0xB0, "#"}, // shades and blocks
        {0xDB, "#"},    {0xDF, "#"},    {0x1B, "<"}, // control bytes are symbols, never controls
        {0x07, "\xB7"}, {0x9B, "\xA2"},              // ¢, never CSI
        {0xE0, "a"},                                 // α has no Latin-1 byte
        {'A', "A"},
    };
    ScreenWriter w(ColourDepth::True);
    w.SetTerminalSize(80, 25);
    w.SetEightBit(true);
    Screen s(25);
    std::string want;
    for (size_t i = 0; i < std::size(cases); ++i) {
        s.Put(int(i) + 1, 1, cases[i].cp437, 0x07);
        want += cases[i].sent;
    }
    s.frame.cursorY = 2;
    std::string out;
    w.Render(s.frame, out);
    EXPECT_NE(TextIn(out).find(want), std::string::npos)
        << "row 1 sent as " << testing::PrintToString(TextIn(out));
    std::string history = w.RenderHistory(s.frame);
    EXPECT_NE(TextIn(history).find(want), std::string::npos)
        << "history sent as " << testing::PrintToString(TextIn(history));
}

TEST(ScreenWriter, EightBitTerminalsNeverGetUtf8OrControlBytes) {
    // Every code page 437 byte in every colour, frames after each other and
    // the history: each cell is exactly its one byte.
    ScreenWriter w(ColourDepth::Ansi16);
    w.SetTerminalSize(80, 25);
    w.SetEightBit(true);
    Screen s(25);
    for (int c = 0; c < 256; ++c)
        s.Put(c % 64 + 1, c / 64 + 1, uint8_t(c), uint8_t(c & 0x7F));
    s.frame.cursorX = 1;
    s.frame.cursorY = 6;
    std::string frame;
    w.Render(s.frame, frame);
    std::string history = w.RenderHistory(s.frame);
    for (const std::string* part : {&frame, &history})
        for (char c : *part) {
            uint8_t b = uint8_t(c);
            EXPECT_FALSE(b >= 0x80 && b < 0xA0) << "C1 control byte 0x" << std::hex << int(b);
        }
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(std::strlen(cp437::kLatin1[c]), 1u) << "code 0x" << std::hex << c;
        uint8_t b = uint8_t(cp437::kLatin1[c][0]);
        EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b >= 0xA0) << "code 0x" << std::hex << c;
    }
    // Wherever Latin-1 has the glyph itself (U+00A0 to U+00FF), it is sent.
    for (int c = 0; c < 256; ++c) {
        const uint8_t* u = reinterpret_cast<const uint8_t*>(cp437::kUtf8[c]);
        if (std::strlen(cp437::kUtf8[c]) != 2 || u[0] < 0xC2 || u[0] > 0xC3) continue;
        uint8_t latin1 = uint8_t((u[0] & 0x03) << 6 | (u[1] & 0x3F));
        EXPECT_EQ(uint8_t(cp437::kLatin1[c][0]), latin1) << "code 0x" << std::hex << c;
    }
    // Blanks may be erased or sent as spaces; every other cell is its one
    // byte, in order, in the frame and again in the history.
    std::string want;
    for (int c = 0; c < 256; ++c)
        if (cp437::kLatin1[c][0] != ' ' && cp437::kLatin1[c][0] != '\xA0')
            want += cp437::kLatin1[c];
    for (const std::string* part : {&frame, &history}) {
        std::string sent;
        for (char c : TextIn(*part))
            if (c != ' ' && c != '\xA0') sent += c;
        EXPECT_EQ(sent, want) << (part == &frame ? "frame" : "history") << " sent as "
                              << testing::PrintToString(TextIn(*part));
    }
}

// The Linux console's colours as its SGR handling sets them (console_codes(4)
// and the kernel's vt): 1 and 90-97 turn intensity on, 0, 2 and 22 off,
// 30-37 and 40-47 set the colour and leave intensity as it is, 100-107 are
// 40-47. What each glyph printed shows, as VGA colours.
struct LinuxConsole {
    int fg = 7, bg = 0;
    bool bold = false;
    struct Shown {
        char glyph;
        int fg, bg;
    };
    std::vector<Shown> printed;
    void Write(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
                size_t end =
                    s.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
                if (end == std::string::npos) return;
                if (s[end] == 'm') Sgr(s.substr(i + 2, end - i - 2));
                i = end;
            } else if (uint8_t(s[i]) >= 0x21 && uint8_t(s[i]) < 0x7F) {
                printed.push_back({s[i], fg | (bold ? 8 : 0), bg});
            }
        }
    }
    static int Vga(int ansi) {
        for (int v = 0; v < 8; ++v)
            if (pc::kAnsiIbmOrder[v] == ansi) return v;
        return -1;
    }
    void Sgr(const std::string& params) {
        size_t at = 0;
        do {
            size_t semi = params.find(';', at);
            int n = std::atoi(params.substr(at, semi - at).c_str());
            at = semi == std::string::npos ? semi : semi + 1;
            if (n == 0)
                fg = 7, bg = 0, bold = false;
            else if (n == 1)
                bold = true;
            else if (n == 2 || n == 22)
                bold = false;
            else if (n >= 30 && n <= 37)
                fg = Vga(n - 30);
            else if (n >= 40 && n <= 47)
                bg = Vga(n - 40);
            else if (n >= 90 && n <= 97)
                fg = Vga(n - 90), bold = true;
            else if (n >= 100 && n <= 107)
                bg = Vga(n - 100);
        } while (at != std::string::npos);
    }
};

// On the Linux console every colour of 16 shows as the VGA shows it, in any
// order: a dark colour after a bright one is not left bright, as SGR 90-97
// would leave it there.
TEST(ScreenWriter, TheLinuxConsoleShowsTheVgasSixteenColours) {
    for (bool boldBright : {false, true}) {
        ScreenWriter w(ColourDepth::Ansi16);
        w.SetBoldBright(boldBright);
        w.SetTerminalSize(80, 25);
        Screen s(25);
        // Every foreground on every background, each cell a letter, bright
        // and dark in turn (0, 9, 2, 11, ...).
        std::vector<uint16_t> written;
        for (int i = 0; i < 128; ++i) {
            int bg = i / 16, fg = (i % 16) * 9 % 16;
            uint16_t cell = uint16_t(('A' + i % 26) | (bg << 4 | fg) << 8);
            s.cells[size_t((i / 40) * 80 + i % 40)] = cell;
            written.push_back(cell);
        }
        std::string out;
        w.Render(s.frame, out);
        LinuxConsole console;
        console.Write(out);
        ASSERT_EQ(console.printed.size(), written.size()) << testing::PrintToString(out);
        int wrong = 0;
        for (size_t k = 0; k < written.size(); ++k)
            wrong += console.printed[k].fg != (written[k] >> 8 & 15) ||
                     console.printed[k].bg != (written[k] >> 12 & 7);
        if (boldBright) {
            EXPECT_EQ(wrong, 0) << testing::PrintToString(out.substr(0, 300));
            EXPECT_EQ(out.find("\x1b[9"), std::string::npos) << "SGR 90-97 sent";
        } else {
            EXPECT_GT(wrong, 0) << "SGR 90-97 show right on the console after all";
        }
    }
    EXPECT_EQ(ColourSgr(8, false, ColourDepth::Ansi16, true), "1;30");
    EXPECT_EQ(ColourSgr(6, false, ColourDepth::Ansi16, true), "22;33");
    EXPECT_EQ(ColourSgr(14, true, ColourDepth::Ansi16, true), "43") << "backgrounds stay";
}

// Each of the sixteen colours in each depth, against references written
// apart from the product's tables: the VGA colours of tests/support, the
// 256-colour palette as xterm defines it (16 + 36r + 6g + b over the levels
// 0, 95, 135, 175, 215, 255, then the greys 8, 18 ... 238 from 232), and
// ECMA-48's colour order for SGR 30-37 (bit 0 red, bit 1 green, bit 2 blue),
// the bright ones at 90-97 as xterm takes them (the Linux console gets
// SGR 1 and 22 instead: TheLinuxConsoleShowsTheVgasSixteenColours).
uint32_t Xterm256(int n) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    if (n >= 232) {
        uint32_t v = uint32_t(8 + 10 * (n - 232));
        return v << 16 | v << 8 | v;
    }
    n -= 16;
    return uint32_t(levels[n / 36]) << 16 | uint32_t(levels[n / 6 % 6]) << 8 |
           uint32_t(levels[n % 6]);
}

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
        int x = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        d += x * x;
    }
    return d;
}

// The VGA's sixteen colours are the Linux console's default palette, which
// its documentation lists in ECMA-48's order (black, red, green, brown,
// blue, magenta, cyan, light grey, then the bright ones); the IBM number
// of each has red and blue in each other's bits.
TEST(ScreenWriter, ThePaletteIsTheLinuxConsolesDefault) {
    const uint32_t linuxConsole[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                       0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                       0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
    for (int ecma = 0; ecma < 16; ++ecma) {
        int ibm = (ecma & 8) | (ecma & 1 ? 4 : 0) | (ecma & 2) | (ecma & 4 ? 1 : 0);
        const pc::Rgb& c = pc::kVgaPalette[ibm];
        EXPECT_EQ(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b, linuxConsole[ecma])
            << "IBM colour " << ibm;
        EXPECT_EQ(kVga[ibm], linuxConsole[ecma]) << "the tests' own table, IBM colour " << ibm;
    }
}

TEST(ScreenWriter, EachColourInEachDepth) {
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE("colour " + std::to_string(c));
        uint32_t vga = kVga[c];
        char want[32];
        std::snprintf(want, sizeof want, "38;2;%u;%u;%u", vga >> 16, vga >> 8 & 0xFF, vga & 0xFF);
        EXPECT_EQ(ColourSgr(c, false, ColourDepth::True), want);
        std::snprintf(want, sizeof want, "48;2;%u;%u;%u", vga >> 16, vga >> 8 & 0xFF, vga & 0xFF);
        EXPECT_EQ(ColourSgr(c, true, ColourDepth::True), want);

        // 256 colours: the palette entry nearest the VGA colour, none nearer.
        int n = -1;
        ASSERT_EQ(std::sscanf(ColourSgr(c, false, ColourDepth::Indexed256).c_str(), "38;5;%d", &n),
                  1);
        ASSERT_GE(n, 16) << "the first sixteen are the terminal's own, set by its user";
        ASSERT_LE(n, 255);
        for (int other = 16; other < 256; ++other)
            EXPECT_LE(Distance(Xterm256(n), vga), Distance(Xterm256(other), vga))
                << n << " chosen, " << other << " is nearer";
        EXPECT_EQ(ColourSgr(c, true, ColourDepth::Indexed256), "48;5;" + std::to_string(n));

        int ecma = (c & 4 ? 1 : 0) | (c & 2 ? 2 : 0) | (c & 1 ? 4 : 0);
        EXPECT_EQ(ColourSgr(c, false, ColourDepth::Ansi16), std::to_string((c & 8 ? 90 : 30) + ecma));
        EXPECT_EQ(ColourSgr(c, true, ColourDepth::Ansi16), std::to_string(40 + ecma))
            << "backgrounds are the eight dark ones";
    }
    // Three whose red and blue differ, by number: blue, brown, light cyan.
    EXPECT_EQ(ColourSgr(1, false, ColourDepth::Indexed256), "38;5;19");
    EXPECT_EQ(ColourSgr(6, false, ColourDepth::Indexed256), "38;5;130");
    EXPECT_EQ(ColourSgr(11, false, ColourDepth::Indexed256), "38;5;87");
}

} // namespace
