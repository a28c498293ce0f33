#include "platform/screen_writer.h"

#include "platform/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The VGA's sixteen text colours.
constexpr uint8_t kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// IBM colour order to ANSI colour order.
constexpr int kIbmToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Nearest256(const uint8_t rgb[3]) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    auto dist = [&](int r, int g, int b) {
        return (r - rgb[0]) * (r - rgb[0]) + (g - rgb[1]) * (g - rgb[1]) +
               (b - rgb[2]) * (b - rgb[2]);
    };
    int best = 16, bestDist = 1 << 30;
    for (int i = 0; i < 216; ++i) {
        int d = dist(levels[i / 36], levels[(i / 6) % 6], levels[i % 6]);
        if (d < bestDist) bestDist = d, best = 16 + i;
    }
    for (int i = 0; i < 24; ++i) {
        int v = 8 + 10 * i;
        int d = dist(v, v, v);
        if (d < bestDist) bestDist = d, best = 232 + i;
    }
    return best;
}

void AppendInt(std::string& out, int v) {
    char buf[12];
    int n = std::snprintf(buf, sizeof buf, "%d", v);
    out.append(buf, size_t(n));
}

} // namespace

ColorDepth DetectColorDepth() {
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm && (!std::strcmp(colorterm, "truecolor") || !std::strcmp(colorterm, "24bit")))
        return ColorDepth::True;
    const char* term = std::getenv("TERM");
    // terminfo names direct colour "-direct" (xterm-direct, kitty-direct).
    if (term && std::strstr(term, "direct")) return ColorDepth::True;
    if (term && std::strstr(term, "256color")) return ColorDepth::Indexed256;
    return ColorDepth::Ansi16;
}

std::string ColorSgr(int color, bool background, ColorDepth depth) {
    std::string s;
    const uint8_t* rgb = kVgaRgb[color & 15];
    switch (depth) {
    case ColorDepth::True:
        s = background ? "48;2;" : "38;2;";
        AppendInt(s, rgb[0]);
        s += ';';
        AppendInt(s, rgb[1]);
        s += ';';
        AppendInt(s, rgb[2]);
        break;
    case ColorDepth::Indexed256:
        s = background ? "48;5;" : "38;5;";
        AppendInt(s, Nearest256(rgb));
        break;
    case ColorDepth::Ansi16: {
        int base = kIbmToAnsi[color & 7];
        if (background)
            AppendInt(s, 40 + base);
        else
            AppendInt(s, (color & 8 ? 90 : 30) + base);
        break;
    }
    }
    return s;
}

ScreenWriter::ScreenWriter(ColorDepth depth) {
    SetDepth(depth);
}

void ScreenWriter::SetDepth(ColorDepth depth) {
    depth_ = depth;
    for (int c = 0; c < 16; ++c)
        fgSgr_[c] = ColorSgr(c, false, depth);
    for (int c = 0; c < 8; ++c)
        bgSgr_[c] = ColorSgr(c, true, depth);
    valid_ = false;
}

void ScreenWriter::SetTerminalSize(int cols, int rows) {
    if (cols != cols_ || rows != rows_) valid_ = false;
    cols_ = cols;
    rows_ = rows;
}

// Blinking cells show their background in the off phase; the mouse pointer
// inverts the colours of its cell, as the DOS text pointer did.
ScreenWriter::Drawn ScreenWriter::Look(uint16_t cell, bool blinkOn, bool pointer) {
    uint8_t attr = uint8_t(cell >> 8);
    if (pointer) attr ^= 0x77;
    Drawn d;
    d.ch = uint8_t(cell & 0xFF);
    d.bg = (attr >> 4) & 7;
    d.fg = (attr & 0x80) && !blinkOn ? d.bg : attr & 0x0F;
    return d;
}

void ScreenWriter::MoveTo(int col, int row, std::string& out) {
    if (col == termX_ && row == termY_) return;
    if (row == termY_ && col > termX_ && col - termX_ <= 3 && termX_ >= 0) {
        // Short hops forward are cheaper as a cursor-forward.
        out += "\x1b[";
        if (col - termX_ > 1) AppendInt(out, col - termX_);
        out += 'C';
    } else {
        out += "\x1b[";
        AppendInt(out, row + 1);
        out += ';';
        AppendInt(out, col + 1);
        out += 'H';
    }
    termX_ = col;
    termY_ = row;
}

void ScreenWriter::SetColors(int fg, int bg, std::string& out) {
    if (fg == curFg_ && bg == curBg_) return;
    out += "\x1b[";
    bool first = true;
    if (fg != curFg_) {
        out += fgSgr_[fg];
        first = false;
    }
    if (bg != curBg_) {
        if (!first) out += ';';
        out += bgSgr_[bg];
    }
    out += 'm';
    curFg_ = fg;
    curBg_ = bg;
}

void ScreenWriter::Render(const Frame& frame, std::string& out) {
    out += "\x1b[?2026h";
    int originX = this->originX(), originY = this->originY(frame.rows);
    if (!valid_ || frame.rows != screenRows_ || originX != originX_ || originY != originY_) {
        // Fresh start: everything around the screen black, as a monitor's border.
        curFg_ = curBg_ = -1;
        out += "\x1b[0m";
        SetColors(7, 0, out);
        out += "\x1b[2J";
        termX_ = termY_ = -1;
        shown_.assign(size_t(frame.rows) * 80, Drawn{});
        for (Drawn& d : shown_)
            d.ch = 0xFF; // never matches: all cells drawn
        screenRows_ = frame.rows;
        originX_ = originX;
        originY_ = originY;
        cursorShape_ = -1;
        cursorVisible_ = -1;
        valid_ = true;
    }
    int pointerIndex = frame.pointerShown ? frame.pointerRow * 80 + frame.pointerCol : -1;
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < 80; ++x) {
            int i = y * 80 + x;
            Drawn d = Look(frame.cells[i], frame.blinkOn, i == pointerIndex);
            if (d == shown_[size_t(i)]) {
                ++cellsSkipped;
                continue;
            }
            MoveTo(originX_ + x, originY_ + y, out);
            SetColors(d.fg, d.bg, out);
            out += cp437::kUtf8[d.ch];
            shown_[size_t(i)] = d;
            ++cellsWritten;
            // With autowrap off the cursor stays in the last column.
            if (termX_ < cols_ - 1)
                ++termX_;
            else
                termX_ = -1;
        }
    }
    bool visible = frame.cursorShape != 0 && frame.cursorX >= 1 && frame.cursorX <= 80 &&
                   frame.cursorY >= 1 && frame.cursorY <= frame.rows;
    if (visible) {
        MoveTo(originX_ + frame.cursorX - 1, originY_ + frame.cursorY - 1, out);
        if (frame.cursorShape != cursorShape_) {
            // Blinking underline for the normal cursor, a blinking block for
            // the solid one, as the VGA's hardware cursor blinked.
            out += frame.cursorShape == 1 ? "\x1b[1 q" : "\x1b[3 q";
            cursorShape_ = frame.cursorShape;
        }
    }
    if (int(visible) != cursorVisible_) {
        out += visible ? "\x1b[?25h" : "\x1b[?25l";
        cursorVisible_ = visible;
    }
    out += "\x1b[?2026l";
}

void ScreenWriter::RenderTooSmall(int needCols, int needRows, std::string& out) {
    valid_ = false;
    curFg_ = curBg_ = -1;
    termX_ = termY_ = -1;
    cursorVisible_ = 0;
    char line[160];
    std::snprintf(line, sizeof line, "Morvane needs a terminal of %d x %d; this one is %d x %d.",
                  needCols, needRows, cols_, rows_);
    const char* hint = "Please make the window larger.";
    out += "\x1b[?2026h\x1b[0m\x1b[2J\x1b[?25l";
    auto centred = [&](const char* text, int row) {
        int len = int(std::strlen(text));
        if (len > cols_) len = cols_;
        int col = (cols_ - len) / 2;
        out += "\x1b[";
        AppendInt(out, row + 1);
        out += ';';
        AppendInt(out, col + 1);
        out += 'H';
        out.append(text, size_t(len));
    };
    int top = rows_ / 2 - 1 < 0 ? 0 : rows_ / 2 - 1;
    centred(line, top);
    if (top + 1 < rows_) centred(hint, top + 1);
    out += "\x1b[?2026l";
}

std::string ScreenWriter::RenderHistory(const Frame& frame) const {
    int lastRow = frame.cursorY, lastCol = frame.cursorX - 1;
    if (lastRow > frame.rows) lastRow = frame.rows;
    // How much of each row stays: trailing blanks on black stay out, so the
    // shell's own background shows after each line.
    std::vector<int> widths;
    for (int y = 0; y < lastRow; ++y) {
        int width = y == lastRow - 1 ? lastCol : 80;
        while (width > 0) {
            uint16_t c = frame.cells[y * 80 + width - 1];
            uint8_t ch = uint8_t(c & 0xFF), bg = (c >> 12) & 7;
            if ((ch == ' ' || ch == 0 || ch == 0xFF) && bg == 0)
                --width;
            else
                break;
        }
        // Art wrapped by a narrow terminal is worse than none.
        if (width > cols_) return "";
        widths.push_back(width);
    }
    // From column 1, whatever cursor the terminal gives back: a child that
    // had the terminal (the picture viewer) may have saved its own over ours.
    std::string out = "\r";
    for (int y = 0; y < lastRow; ++y) {
        int width = widths[size_t(y)];
        if (y == lastRow - 1 && width == 0) break;
        int fg = -1, bg = -1;
        for (int x = 0; x < width; ++x) {
            uint16_t c = frame.cells[y * 80 + x];
            int f = (c >> 8) & 0x0F, b = (c >> 12) & 7;
            if (f != fg || b != bg) {
                // Text in the console's normal colours, light grey on black,
                // takes the terminal's own colours, so it reads like the
                // shell's text on any theme; art keeps its colours.
                if (f == 7 && b == 0)
                    out += "\x1b[0m";
                else
                    out += "\x1b[0;" + ColorSgr(f, false, depth_) + ";" +
                           ColorSgr(b, true, depth_) + "m";
                fg = f;
                bg = b;
            }
            out += cp437::kUtf8[c & 0xFF];
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}
