// Frames drawn into a real terminal emulator (libvterm): what the terminal
// shows must be the frame, whatever was drawn before, in few bytes.
#include "platform/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

namespace {

// Owns the emulator. The screen is obtained from vt and belongs to it, so freeing vt is the whole
// cleanup.
struct Term {
    // libvterm takes rows before columns, the reverse of this constructor.
    Term(int cols, int rows) : vt(vterm_new(rows, cols)) {
        // Must be set before any output is written, or the bytes of one UTF-8 character would not
        // be read as a single glyph.
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Term() { vterm_free(vt); }
    void Write(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
    VTermScreenCell Cell(int col, int row) { // 0-based terminal cells
        VTermScreenCell c;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
        return c;
    }
    // A cell nothing was written to holds 0 here, so comparing with ' ' also shows that a space
    // was really sent.
    uint32_t Char(int col, int row) { return Cell(col, row).chars[0]; }
    // The conversion overwrites its argument, hence the copy. Palette colours and direct ones both
    // come out as 0xRRGGBB, so tests can compare them as plain numbers.
    uint32_t Rgb(const VTermColor& color) {
        VTermColor c = color;
        vterm_screen_convert_color_to_rgb(screen, &c);
        return uint32_t(c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);
    }
    VTerm* vt;
    VTermScreen* screen;
};

// The frame points into cells, so a Put shows in the next Render with no further step. That holds
// only while the vector keeps its storage: it must not be resized after construction.
struct Screen {
    std::vector<uint16_t> cells;
    Frame frame;
    explicit Screen(int rows) : cells(size_t(rows) * 80, 0x0720) {
        frame.cells = cells.data();
        frame.rows = rows;
    }
    // The caller keeps x and y in range, as nothing is checked here. On 25 rows, (80, 25) gives
    // index 24 * 80 + 79 = 1999, the last of 2000 cells.
    void Put(int x, int y, uint8_t ch, uint8_t attr) { // 1-based
        cells[size_t((y - 1) * 80 + x - 1)] = uint16_t(ch | attr << 8);
    }
};

// The margins are (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2 rows. A cell put at 1-based
// (40, 12) is thus looked up at 0-based (10 + 39, 2 + 11) = (49, 13).
TEST(ScreenWriter, TheTerminalShowsTheFrameCentredInExactColours) {
    Term term(100, 30);
    ScreenWriter w(ColorDepth::True);
    w.SetTerminalSize(100, 30);
    Screen s(25);
    s.Put(1, 1, 0xDB, 0x1E);   // full block, yellow on blue
    s.Put(80, 25, 0xFA, 0x0D); // middle dot, bottom-right
    s.Put(40, 12, 0x01, 0x4F);
    std::string out;
    w.Render(s.frame, out);
    term.Write(out);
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

// One writer renders three times, since the saving comes from what it remembers of the frame
// before. The terminal must receive both outputs in order: the second makes sense only on top of
// the first.
TEST(ScreenWriter, AOneCellChangeIsAFewBytes) {
    Term term(80, 50);
    ScreenWriter w(ColorDepth::True);
    w.SetTerminalSize(80, 50);
    Screen s(50);
    // Neighbouring cells differ in letter and colour, so the full frame has no long runs. The
    // attribute stays below 128, which leaves the blink bit clear.
    for (int y = 1; y <= 50; ++y)
        for (int x = 1; x <= 80; ++x)
            s.Put(x, y, uint8_t('A' + (x + y) % 26), uint8_t(x % 128));
    std::string full;
    w.Render(s.frame, full);
    term.Write(full);
    // The fill uses only A to Z, so '#' is certain to differ from what was there.
    s.Put(33, 17, '#', 0x2F);
    std::string change;
    w.Render(s.frame, change);
    term.Write(change);
    EXPECT_EQ(term.Char(32, 16), uint32_t('#'));
    EXPECT_EQ(term.Rgb(term.Cell(32, 16).bg), 0x00AA00u);
    // The markers around a frame take 16 of these bytes, leaving the rest for the cursor move, the
    // colours and the character.
    EXPECT_LT(change.size(), 80u) << "one changed cell cost " << change.size() << " bytes";
    std::string none;
    w.Render(s.frame, none);
    EXPECT_EQ(none, "\x1b[?2026h\x1b[?2026l") << "an unchanged frame writes no cells";
}

TEST(ScreenWriter, PointerBlinkAndCursor) {
    Term term(80, 25);
    ScreenWriter w(ColorDepth::True);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Put(5, 5, 'P', 0x1E);
    s.Put(6, 5, 'B', 0x8C); // blinking light red on black
    s.frame.pointerShown = true;
    // Pointer positions are 0-based, while Put and the cursor fields are 1-based: (4, 4) here is
    // the cell put at (5, 5).
    s.frame.pointerCol = 4;
    s.frame.pointerRow = 4;
    s.frame.blinkOn = false;
    s.frame.cursorX = 10;
    s.frame.cursorY = 7;
    s.frame.cursorShape = 2;
    std::string out;
    w.Render(s.frame, out);
    term.Write(out);
    // The pointer inverts the colours (attribute XOR 77h), as the DOS text
    // pointer drew it: yellow on blue becomes light blue on brown.
    EXPECT_EQ(term.Char(4, 4), uint32_t('P'));
    // 1Eh XOR 77h is 69h: foreground 9, light blue, on background 6, brown.
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).fg), 0x5555FFu);
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).bg), 0xAA5500u);
    // In the off phase a blinking character shows as its background.
    EXPECT_EQ(term.Rgb(term.Cell(5, 4).fg), term.Rgb(term.Cell(5, 4).bg));
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(term.vt), &cursor);
    EXPECT_EQ(cursor.col, 9);
    EXPECT_EQ(cursor.row, 6);
    // The terminal's cursor was hidden when the reader took it over: the
    // first frame with a cursor must show it.
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the first frame left the cursor hidden";

    // No cell is changed before the second frame, only the pointer and the blink phase. A writer
    // that compared raw cells alone would find nothing to redraw.
    s.frame.pointerShown = false;
    s.frame.blinkOn = true;
    out.clear();
    w.Render(s.frame, out);
    term.Write(out);
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).bg), 0x0000AAu)
        << "the cell under a hidden pointer shows its own colours";
    EXPECT_EQ(term.Rgb(term.Cell(4, 4).fg), 0xFFFF55u);
    EXPECT_NE(term.Rgb(term.Cell(5, 4).fg), term.Rgb(term.Cell(5, 4).bg));
}

TEST(ScreenWriter, ControlBytesInCellsAreGlyphsNotCommands) {
    Term term(80, 25);
    ScreenWriter w(ColorDepth::True);
    w.SetTerminalSize(80, 25);
    Screen s(25);
    s.Put(1, 25, 'Z', 0x07);
    // The first four bytes spell the sequence that erases the display, and 9Bh is the one-byte
    // form of ESC [. Each must come out as its code page 437 glyph.
    const uint8_t hostile[] = {0x1B, '[', '2', 'J', 0x07, 0x0D, 0x0A, 0x9B, 0x00};
    for (int i = 0; i < 9; ++i) s.Put(1 + i, 1, hostile[i], 0x07);
    std::string out;
    w.Render(s.frame, out);
    term.Write(out);
    const uint32_t shown[] = {0x2190, '[', '2', 'J', 0x2022, 0x266A, 0x25D9, 0x00A2, ' '};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(term.Char(i, 0), shown[i]) << "cell " << i + 1 << " of byte 0x" << std::hex
                                             << int(hostile[i]);
    EXPECT_EQ(term.Char(0, 24), uint32_t('Z')) << "a byte in a cell cleared the terminal";
}

// RenderHistory is called without a Render or a terminal size before it, so its output has to
// stand on its own.
TEST(ScreenWriter, HistoryKeepsRowsUpToTheCursor) {
    ScreenWriter w(ColorDepth::Ansi16);
    Screen s(25);
    const std::string line = "Morvane (MRV)";
    for (size_t i = 0; i < line.size(); ++i)
        s.Put(int(i) + 1, 1, uint8_t(line[i]), 0x07);
    s.Put(1, 2, 'X', 0x07);
    s.frame.cursorX = 1;
    s.frame.cursorY = 4;
    // Ten rows are fewer than the frame's 25: writing out the whole frame would scroll, and the
    // first line would no longer be in row 0.
    Term term(80, 10);
    term.Write(w.RenderHistory(s.frame));
    EXPECT_EQ(term.Char(0, 0), uint32_t('M'));
    EXPECT_EQ(term.Char(0, 1), uint32_t('X'));
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(term.vt), &cursor);
    EXPECT_EQ(cursor.row, 3) << "rows 1-3 kept, the shell goes on on row 4";
    EXPECT_EQ(cursor.col, 0);
}

// DOS and ANSI number red and blue the other way round, so DOS 12, light red, is 90 + 1 = 91 and
// DOS 1, blue, is 40 + 4 = 44 as a background. With 256 colours the expected indexes 16 and 231
// are the black and white ends of the colour cube, which do not depend on how a user has set the
// first 16 colours.
TEST(ScreenWriter, ColourDepthFallbacks) {
    EXPECT_EQ(ColorSgr(13, false, ColorDepth::True), "38;2;255;85;255");
    EXPECT_EQ(ColorSgr(6, true, ColorDepth::True), "48;2;170;85;0");
    EXPECT_EQ(ColorSgr(12, false, ColorDepth::Ansi16), "91");
    EXPECT_EQ(ColorSgr(1, true, ColorDepth::Ansi16), "44");
    EXPECT_EQ(ColorSgr(15, false, ColorDepth::Indexed256), "38;5;231");
    EXPECT_EQ(ColorSgr(0, true, ColorDepth::Indexed256), "48;5;16");
}

} // namespace
