// A terminal screen kept by libvterm: bytes in, cells, cursor and modes out,
// and libvterm's answers to the program's questions handed back. No test
// framework; the e2e harness, the benchmarks and the screen writer's tests
// read screens through it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vterm.h>

namespace testterm {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    constexpr uint32_t hex() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);
constexpr Rgb RgbOf(uint32_t hex) {
    return Rgb{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex)};
}

struct Cell {
    std::string text = " "; // UTF-8; a blank cell is a space
    uint32_t ch = ' ';      // its first code point
    Rgb fg, bg;             // as libvterm's palette turns them into RGB
    int fgIndex = -1;       // palette index when set as one (SGR 30-37, 90-97, 38;5;n)
    int bgIndex = -1;
    bool fgDefault = false, bgDefault = false;
    bool reverse = false, bold = false, blink = false;
};

class VtScreen {
  public:
    // utf8 false: one byte a cell (Latin-1 above 0x9F). altScreen false:
    // ?1049 is ignored, as by a terminal without an alternate screen.
    VtScreen(int cols, int rows, bool utf8 = true, bool altScreen = true);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void Feed(std::string_view bytes);
    // Brings the cells up to date after Feed (the damage libvterm holds).
    void Flush();
    void Resize(int cols, int rows);
    // libvterm's answers (device attributes, DECRQSS, cursor reports), as
    // they would go back to the program.
    std::function<void(std::string_view)> onAnswer;

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    Cell CellAt(int col, int row) const; // 1-based; outside: a blank
    // libvterm's own cell (1-based), and a colour of it as RGB.
    VTermScreenCell RawCell(int col, int row) const;
    Rgb ToRgb(VTermColor c) const;
    std::string Row(int row) const; // trailing blanks dropped
    // Columns col .. col+len-1 of a row, as they stand.
    std::string Text(int col, int row, int len) const;
    int FindRow(std::string_view text) const; // first row holding it, 0 if none
    // Lines that scrolled off the top of the normal screen, oldest first.
    const std::vector<std::string>& Scrollback() const { return scrollback_; }
    // Scrollback and screen rows up to the last non-blank one.
    std::vector<std::string> History() const;
    std::pair<int, int> Cursor() const; // column, row, 1-based
    // The colours the next glyph gets, as a blank cell in them.
    Cell Pen() const;
    bool CursorVisible() const { return cursorVisible_; }
    bool AltScreen() const { return altScreen_; }
    int MouseMode() const { return mouseMode_; } // VTERM_PROP_MOUSE_*: 0 none

  private:
    friend struct ScreenHooks;
    int cols_, rows_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::vector<std::string> scrollback_;
    bool cursorVisible_ = true, altScreen_ = false;
    int mouseMode_ = 0;
};

// Text with its right-hand blanks dropped.
std::string RightTrimmed(std::string s);

} // namespace testterm
