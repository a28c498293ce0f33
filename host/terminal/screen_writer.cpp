#include "host/terminal/screen_writer.h"

#include "pc/vga.h"
#include "term/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

int Nearest256(const pc::Rgb& c) {
    const uint8_t rgb[3] = {c.r, c.g, c.b};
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

std::string ColourSgr(int color, bool background, ColourDepth depth, bool boldBright) {
    std::string s;
    const pc::Rgb& rgb = pc::kVgaPalette[color & 15];
    switch (depth) {
    case ColourDepth::True:
        s = background ? "48;2;" : "38;2;";
        AppendInt(s, rgb.r);
        s += ';';
        AppendInt(s, rgb.g);
        s += ';';
        AppendInt(s, rgb.b);
        break;
    case ColourDepth::Indexed256:
        s = background ? "48;5;" : "38;5;";
        AppendInt(s, Nearest256(rgb));
        break;
    case ColourDepth::Ansi16: {
        int base = pc::kAnsiIbmOrder[color & 7];
        if (background) {
            AppendInt(s, 40 + base);
        } else if (boldBright) {
            s = color & 8 ? "1;" : "22;";
            AppendInt(s, 30 + base);
        } else {
            AppendInt(s, (color & 8 ? 90 : 30) + base);
        }
        break;
    }
    }
    return s;
}

ScreenWriter::ScreenWriter(ColourDepth depth) {
    SetDepth(depth);
}

void ScreenWriter::SetBoldBright(bool on) {
    boldBright_ = on;
    SetDepth(depth_);
}

void ScreenWriter::SetDepth(ColourDepth depth) {
    depth_ = depth;
    for (int c = 0; c < 16; ++c)
        fgSgr_[c] = ColourSgr(c, false, depth, boldBright_);
    for (int c = 0; c < 8; ++c)
        bgSgr_[c] = ColourSgr(c, true, depth);
    valid_ = false;
}

void ScreenWriter::SetEightBit(bool on) {
    glyphs_ = on ? cp437::kLatin1 : cp437::kUtf8;
    valid_ = false;
}

void ScreenWriter::SetTerminalSize(int cols, int rows) {
    if (cols != claimedCols_ || rows != claimedRows_) valid_ = false;
    claimedCols_ = cols;
    claimedRows_ = rows;
    cols_ = std::min(cols, kMaxCols);
    rows_ = std::min(rows, kMaxRows);
}

// The cell as the VGA shows it (pc/vga.h).
ScreenWriter::Drawn ScreenWriter::Look(uint16_t cell, bool blinkOn, bool pointer) {
    const pc::CellLook look = pc::LookOf(cell, blinkOn, pointer);
    Drawn d;
    d.ch = look.ch ? look.ch : ' '; // 00h is drawn as a space
    d.fg = look.fg;
    d.bg = look.bg;
    return d;
}

namespace {

// Everything around the emulated screen is black, as a monitor's border;
// the terminal is cleared to it.
constexpr uint8_t kBorderFg = 7, kBorderBg = 0;

// CSI n and a final byte; the count 1 is the default and is left out.
std::string Csi(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) AppendInt(s, n);
    s += final;
    return s;
}

const std::string& Shorter(const std::string& a, const std::string& b) {
    return b.size() < a.size() ? b : a;
}

} // namespace

// Cursor movement from xterm's control sequences, all of them VT100 or
// VT220 and handled alike by xterm, tmux, kitty, VTE and libvterm: CUP, CUU,
// CUD, CUF, CUB, CHA (CSI G), VPA (CSI d), and the plain controls CR, LF and
// BS. Output post-processing is off, so LF only moves down; it never scrolls
// here, as the cursor only goes down to a row of the terminal.
std::string ScreenWriter::MoveSequence(int fromCol, int fromRow, int col, int row) {
    std::string best = "\x1b[";
    if (row != 0 || col != 0) AppendInt(best, row + 1);
    if (col != 0) {
        best += ';';
        AppendInt(best, col + 1);
    }
    best += 'H';
    if (fromRow < 0) return best;
    std::string vertical;
    int dy = row - fromRow;
    if (dy > 0 && dy <= 3)
        vertical.assign(size_t(dy), '\n');
    else if (dy > 0)
        vertical = Shorter(Csi(dy, 'B'), Csi(row + 1, 'd'));
    else if (dy < 0)
        vertical = Shorter(Csi(-dy, 'A'), Csi(row + 1, 'd'));
    std::string horizontal = Csi(col + 1, 'G'), home = "\r";
    if (col != 0) home += Csi(col, 'C');
    horizontal = Shorter(horizontal, home);
    if (fromCol >= 0) {
        int dx = col - fromCol;
        if (dx == 0)
            horizontal.clear();
        else if (dx > 0)
            horizontal = Shorter(horizontal, Csi(dx, 'C'));
        else
            horizontal = Shorter(horizontal, dx == -1 ? std::string("\b") : Csi(-dx, 'D'));
    }
    return Shorter(best, vertical + horizontal);
}

void ScreenWriter::MoveTo(int col, int row, std::string& out) {
    if (col == termX_ && row == termY_) return;
    out += MoveSequence(termX_, termY_, col, row);
    termX_ = col;
    termY_ = row;
}

// The bytes SetColours writes to go from one pair of colours to another.
size_t ScreenWriter::ColoursCost(int fromFg, int fromBg, int fg, int bg) const {
    size_t n = 0;
    if (fg != fromFg) n += fgSgr_[fg].size();
    if (bg != fromBg) n += bgSgr_[bg].size() + (n ? 1 : 0);
    return n ? n + 3 : 0;
}

void ScreenWriter::SetColours(int fg, int bg, std::string& out) {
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

// One cell where the cursor stands.
void ScreenWriter::Put(const Drawn& d, std::string& out) {
    SetColours(d.fg, d.bg, out);
    out += glyphs_[d.ch];
    // With autowrap off the cursor stays in the last column.
    if (termX_ < cols_ - 1)
        ++termX_;
    else
        termX_ = -1;
}

void ScreenWriter::SetCaps(const OutputCaps& caps) {
    caps_ = caps;
    valid_ = false;
}

// What a cell goes out as decides: tmux repeats only an ASCII character.
bool ScreenWriter::Repeats(uint8_t ch) const {
    if (caps_.plain) return false;
    switch (caps_.repeat) {
    case term::Repeat::Any:
        return true;
    case term::Repeat::Ascii:
        return uint8_t(glyphs_[ch][0]) < 0x80 && glyphs_[ch][1] == '\0';
    case term::Repeat::None:
        break;
    }
    return false;
}

namespace {

constexpr uint8_t kFullBlock = 0xDB;

} // namespace

bool ScreenWriter::Shows(const Drawn& have, const Drawn& want) {
    if (want.ch == ' ') return have.ch == ' ' && have.bg == want.bg;
    if (want.ch == kFullBlock) return have.ch == kFullBlock && have.fg == want.fg;
    return have == want;
}

void ScreenWriter::PenFor(const Drawn& want, int curFg, int curBg, int hint, int& fg, int& bg) {
    fg = want.fg;
    bg = want.bg;
    if (want.ch == ' ') {
        if (curBg != bg && hint >= 0)
            fg = hint;
        else if (curFg >= 0)
            fg = curFg;
    } else if (want.ch == kFullBlock) {
        if (curFg != fg && hint >= 0)
            bg = hint;
        else if (curBg >= 0)
            bg = curBg;
    }
}

ScreenWriter::Drawn ScreenWriter::PutShowing(const Drawn& want, int hint, std::string& out) {
    int fg, bg;
    PenFor(want, curFg_, curBg_, hint, fg, bg);
    Drawn d{want.ch, uint8_t(fg), uint8_t(bg)};
    Put(d, out);
    return d;
}

// Fresh start: the terminal cleared to the border's black. A terminal that
// does not erase in colour is cleared in its own default colours, which
// match no cell, so every cell is written.
void ScreenWriter::Clear(std::string& out) {
    curFg_ = curBg_ = -1;
    out += "\x1b[0m";
    Drawn cleared{' ', kBorderFg, kBorderBg, true};
    if (caps_.colourErase && !caps_.plain)
        SetColours(kBorderFg, kBorderBg, out);
    else
        cleared.bg = kUnknownColour;
    // The terminal may have been someone else's since the last frame: the
    // scrolling region is reset too (DECSTBM, which also homes the cursor),
    // since moves by LF rely on it. Plain output erases nothing: every cell
    // is written over.
    if (!caps_.plain) out += "\x1b[2J";
    out += "\x1b[r";
    termX_ = termY_ = -1;
    shown_.assign(size_t(cols_) * size_t(rows_), cleared);
    want_.resize(size_t(cols_));
    drawnCells_.clear();
    screenRows_ = 0;
    cursorShape_ = -1;
    cursorVisible_ = -1;
    valid_ = true;
}

// One row's drawing, in the steps DrawRow takes, each of which weighs what
// it costs: the row as it shows (have) and as it should (want), and the
// column of the visible cursor on it (-1: none).
struct ScreenWriter::RowDraw {
    ScreenWriter& w;
    Drawn* have;
    const Drawn* want;
    int row, cursorCol;

    // A cell counts as drawn when what shows of it is right; the cell under
    // the cursor only when it is exact.
    bool Same(int x) const {
        return x == cursorCol ? have[x] == want[x] && !have[x].erased : Shows(have[x], want[x]);
    }
    int NextChanged(int x) {
        while (x < w.cols_ && Same(x))
            ++x, ++w.cellsSkipped;
        return x;
    }
    // The foreground of the next glyph to be written on this row, where the
    // colours set for a blank on bg can serve it too; else -1.
    int FgAfter(int x, int bg) const {
        for (int i = x + 1; i < w.cols_; ++i) {
            if (Same(i)) continue;
            const Drawn& c = want[i];
            if (c.ch == ' ' && i != cursorCol) {
                if (c.bg != bg) return -1;
                continue;
            }
            return c.bg == bg ? int(c.fg) : -1;
        }
        return -1;
    }
    // The background of the next cell to be written on this row, where the
    // colours set for a full block in fg can serve it too; else -1.
    int BgAfter(int x, int fg) const {
        for (int i = x + 1; i < w.cols_; ++i) {
            if (Same(i)) continue;
            const Drawn& c = want[i];
            if (c.ch == kFullBlock && i != cursorCol) {
                if (c.fg != fg) return -1;
                continue;
            }
            return c.ch == ' ' && i != cursorCol ? int(c.bg) : c.fg == fg ? int(c.bg) : -1;
        }
        return -1;
    }
    int HintFor(int x) const {
        const Drawn& c = want[x];
        if (c.ch == ' ') return w.curBg_ != c.bg ? FgAfter(x, c.bg) : -1;
        if (c.ch == kFullBlock) return w.curFg_ != c.fg ? BgAfter(x, c.fg) : -1;
        return -1;
    }

    // Whether a run of blanks that begins at x is better erased from the
    // cursor's column (before x, with only blanks of the run's background
    // between) than moved to: the cursor then only moves up or down, or not
    // at all.
    bool EraseFromCursorIsShorter(int x) const {
        int from = w.termX_;
        if (!w.caps_.colourErase || w.termY_ < 0 || from < 0 || from >= x || x == cursorCol ||
            want[x].ch != ' ')
            return false;
        const uint8_t bg = want[x].bg;
        auto blank = [&](int i) { return i != cursorCol && want[i].ch == ' ' && want[i].bg == bg; };
        for (int i = from; i < x; ++i)
            if (!blank(i)) return false;
        int end = x;
        while (end + 1 < w.cols_ && blank(end + 1))
            ++end;
        int last = end;
        while (last > x && Same(last))
            --last;
        int next = last + 1;
        while (next < w.cols_ && Same(next))
            ++next;
        auto erase = [&](int at) {
            size_t n = end == w.cols_ - 1 ? 3 : Csi(last - at + 1, 'X').size();
            return n + (next < w.cols_ ? MoveSequence(at, row, next, row).size() : 0);
        };
        size_t after = next < w.cols_ ? MoveSequence(last + 1, row, next, row).size() : 0;
        size_t count = size_t(last - x + 1);
        size_t atX = std::min(erase(x), count + after);
        if (w.Repeats(' ') && count >= 2)
            atX = std::min(atX, 1 + Csi(int(count) - 1, 'b').size() + after);
        size_t vertical = MoveSequence(from, w.termY_, from, row).size();
        return vertical + erase(from) < MoveSequence(from, w.termY_, x, row).size() + atX;
    }

    // To x: a cursor move, or the unchanged cells on the way written again,
    // whichever is shorter.
    void Reach(int x, std::string& out) {
        if (!(w.termY_ == row && w.termX_ >= 0 && w.termX_ < x)) {
            w.MoveTo(x, row, out);
            return;
        }
        std::string hop = MoveSequence(w.termX_, row, x, row);
        int fg, bg;
        PenFor(want[x], w.curFg_, w.curBg_, -1, fg, bg);
        size_t move = hop.size() + w.ColoursCost(w.curFg_, w.curBg_, fg, bg);
        size_t again = 0;
        int penFg = w.curFg_, penBg = w.curBg_;
        for (int i = w.termX_; i <= x && again <= move; ++i) {
            if (i == cursorCol)
                fg = want[i].fg, bg = want[i].bg;
            else
                PenFor(want[i], penFg, penBg, -1, fg, bg);
            again += w.ColoursCost(penFg, penBg, fg, bg);
            penFg = fg, penBg = bg;
            if (i < x) again += std::strlen(w.glyphs_[want[i].ch]);
        }
        if (again <= move) {
            for (int i = w.termX_; i < x; ++i) {
                if (i == cursorCol) {
                    w.Put(want[i], out);
                    have[i] = want[i];
                } else {
                    have[i] = w.PutShowing(want[i], -1, out);
                }
            }
        } else {
            out += hop;
            w.termX_ = x;
        }
    }

    // Draws the changed cell at x, with the cursor there, and the run of
    // cells after it that the same pen shows: as the glyphs, as one glyph
    // and a repeat, or for blanks erased, whichever is shortest. Returns the
    // next changed cell.
    int Run(int x, std::string& out) {
        const Drawn d = want[x];
        if (x == cursorCol) {
            w.Put(d, out);
            have[x] = d;
            ++w.cellsWritten;
            return NextChanged(x + 1);
        }
        int fg, bg;
        PenFor(d, w.curFg_, w.curBg_, HintFor(x), fg, bg);
        const Drawn pen{d.ch, uint8_t(fg), uint8_t(bg)};
        // The run of cells from x (up to the cursor's cell) that the pen
        // shows right, the last changed cell in it, and the next changed
        // cell after it.
        int end = x;
        while (end + 1 < w.cols_ && end + 1 != cursorCol && Shows(pen, want[end + 1]))
            ++end;
        int last = end;
        while (last > x && Same(last))
            --last;
        int count = last - x + 1;
        if (count == 1 && d.ch != ' ') {
            w.Put(pen, out);
            have[x] = pen;
            ++w.cellsWritten;
            return NextChanged(x + 1);
        }
        int next = NextChanged(last + 1);
        // Glyphs and repeats leave the cursor after the run, erasing leaves
        // it at x.
        size_t glyph = std::strlen(w.glyphs_[d.ch]);
        size_t after = next < w.cols_ ? MoveSequence(last + 1, row, next, row).size() : 0;
        const size_t never = SIZE_MAX;
        size_t spell = size_t(count) * glyph + after;
        std::string repeat = Csi(count - 1, 'b');
        size_t repeated = w.Repeats(d.ch) && count >= 2 ? glyph + repeat.size() + after : never;
        bool toEnd = end == w.cols_ - 1;
        size_t erase = never;
        if (d.ch == ' ' && w.caps_.colourErase) {
            erase = toEnd ? 3 : Csi(count, 'X').size();
            if (next < w.cols_) erase += MoveSequence(x, row, next, row).size();
        }
        w.SetColours(fg, bg, out);
        if (erase < spell && erase <= repeated) {
            out += toEnd ? "\x1b[K" : Csi(count, 'X');
            int upTo = toEnd ? w.cols_ - 1 : last;
            for (int i = x; i <= upTo; ++i)
                have[i] = Drawn{' ', pen.fg, pen.bg, true};
        } else if (repeated < spell) {
            w.Put(pen, out);
            out += repeat;
            for (int i = x; i <= last; ++i)
                have[i] = pen;
            w.termX_ = last < w.cols_ - 1 ? last + 1 : -1;
        } else {
            for (int i = x; i <= last; ++i) {
                w.Put(pen, out);
                have[i] = pen;
            }
        }
        w.cellsWritten += uint64_t(count);
        return next;
    }
};

// Brings one row of the terminal from shown_ to want_. A cell counts as
// drawn when what shows of it is right (Shows). Between two changed cells
// the cursor either moves or writes the unchanged cells again, whichever is
// shorter. A run of cells that show the same (one glyph in the same visible
// colours) goes out as the glyphs, as one glyph and a repeat (REP, where
// the terminal carries it out), or for blanks erased (ECH, or EL where it
// reaches the end of the row, where the terminal erases in colour),
// whichever is shortest. The cell under the cursor is always written in its
// exact colours, so that the cursor takes them where a terminal draws it so.
void ScreenWriter::DrawRow(int row, int cursorCol, std::string& out) {
    if (caps_.plain) {
        DrawRowPlain(row, out);
        return;
    }
    RowDraw r{*this, &shown_[size_t(row) * size_t(cols_)], want_.data(), row, cursorCol};
    int x = r.NextChanged(0);
    while (x < cols_) {
        if (r.EraseFromCursorIsShorter(x)) {
            x = termX_;
            MoveTo(x, row, out);
        }
        r.Reach(x, out);
        x = r.Run(x, out);
    }
}

// A changed row written whole from its first column, every cell in its
// exact colours.
void ScreenWriter::DrawRowPlain(int row, std::string& out) {
    Drawn* have = &shown_[size_t(row) * size_t(cols_)];
    int x = 0;
    while (x < cols_ && have[x] == want_[size_t(x)] && !have[x].erased)
        ++x;
    if (x == cols_) {
        cellsSkipped += uint64_t(cols_);
        return;
    }
    out += MoveSequence(-1, -1, 0, row);
    termX_ = 0;
    termY_ = row;
    for (x = 0; x < cols_; ++x) {
        Put(want_[size_t(x)], out);
        have[x] = want_[size_t(x)];
    }
    cellsWritten += uint64_t(cols_);
}

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h", kEndUpdate = "\x1b[?2026l";

} // namespace

// A write of at most kOneReadBytes reaches the terminal whole, in one read,
// and terminals draw after a read: wrapping it gains nothing. Over SSH
// (SyncFrames::Every) writes are joined and cut again on the way, so every
// frame is wrapped.
void ScreenWriter::Wrap(std::string& out, size_t begin) const {
    if (out.size() == begin || sync_ == term::SyncFrames::None) return;
    if (sync_ == term::SyncFrames::Large && out.size() <= kOneReadBytes) return;
    out.insert(begin, kBeginUpdate);
    out += kEndUpdate;
}

// The rows of the screen that moved up or down since the last frame, as a
// scroll of a region of the terminal by some rows: of those that bring at
// least one row that changed to where the frame has it, the one that brings
// the most changed rows right (or blank where the frame's row is mostly
// blanks), less the rows it spoils that were right; none that gains fewer
// than two. Render draws the frame with it and without and sends the
// shorter.
bool ScreenWriter::FindScroll(const Frame& frame, Scroll& found) const {
    const int rows = frame.rows;
    if (!caps_.scroll || caps_.plain || !valid_ || rows < 3 || rows != screenRows_ ||
        originX() != originX_ || originY(rows) != originY_ ||
        drawnCells_.size() != size_t(rows) * 80 || drawnBlinkOn_ != frame.blinkOn)
        return false;
    auto row = [](const uint16_t* cells, int r) { return cells + r * 80; };
    auto same = [&](int now, int then) {
        return std::memcmp(row(frame.cells, now), row(drawnCells_.data(), then), 80 * 2) == 0;
    };
    std::vector<char> changed(static_cast<size_t>(rows));
    int changes = 0;
    for (int r = 0; r < rows; ++r)
        changes += changed[size_t(r)] = !same(r, r);
    if (changes < 2) return false;
    // Only a shift that brings a changed row where the frame has it is worth
    // a look (most frames have none: a few compares of the changed rows).
    std::vector<int> changedRows;
    for (int r = 0; r < rows; ++r)
        if (changed[size_t(r)]) changedRows.push_back(r);
    std::vector<std::pair<int, bool>> shifts;
    for (int count = 1; count < rows; ++count)
        for (bool up : {true, false})
            for (int r : changedRows) {
                int from = up ? r + count : r - count;
                if (from >= 0 && from < rows && same(r, from)) {
                    shifts.push_back({count, up});
                    break;
                }
            }
    if (shifts.empty()) return false;
    // A row that is blanks for at least half its width: one a scroll brings
    // in blank is cheaper to draw on (a page of text on the rows of another).
    auto blank = [&](int r) {
        const uint16_t* c = row(frame.cells, r);
        int blanks = 0;
        for (int x = 0; x < 80; ++x) {
            uint8_t ch = uint8_t(c[x] & 0xFF);
            blanks += ch == ' ' || ch == 0 || ch == 0xFF;
        }
        return blanks * 2 >= 80;
    };
    std::vector<char> blankRow(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        blankRow[size_t(r)] = blank(r);
    // Per row, what it gains (1), loses (-1) or neither when it comes from
    // the row count away (inside the region) or comes in blank; summed
    // from the top, so that any region's gain is two differences.
    auto score = [&](bool right, int r) {
        return int(right && changed[size_t(r)]) - int(!right && !changed[size_t(r)]);
    };
    std::vector<int> moved(size_t(rows) + 1), in(size_t(rows) + 1);
    for (int r = 0; r < rows; ++r)
        in[size_t(r) + 1] = in[size_t(r)] + score(blankRow[size_t(r)], r);
    int bestGain = 1;
    for (auto [count, up] : shifts) {
        for (int r = 0; r < rows; ++r) {
            int from = up ? r + count : r - count;
            bool right = from >= 0 && from < rows && same(r, from);
            moved[size_t(r) + 1] = moved[size_t(r)] + score(right, r);
        }
        for (int top = 0; top < rows; ++top)
            for (int bottom = top + count; bottom < rows; ++bottom) {
                // Up: the rows from top move up, count rows come in at
                // the bottom; down the other way round.
                int split = up ? bottom - count + 1 : top + count;
                int gain = up ? moved[size_t(split)] - moved[size_t(top)] + in[size_t(bottom) + 1] -
                                    in[size_t(split)]
                              : in[size_t(split)] - in[size_t(top)] + moved[size_t(bottom) + 1] -
                                    moved[size_t(split)];
                if (gain > bestGain) {
                    bestGain = gain;
                    found = Scroll{top, bottom, count, up};
                }
            }
    }
    return bestGain > 1;
}

// DECSTBM over the region's rows of the terminal (which homes the cursor),
// then up: the cursor to the region's last row and one LF a row; down: to
// its first row and one RI a row; the region reset ("CSI r"), which homes
// the cursor again. Only these, which the terminal showed it carries out
// (term::kScrollQuestion). The rows that come in are blank in the
// background set, where the terminal erases in colour; else in its own.
void ScreenWriter::SendScroll(const Scroll& s, std::string& out) {
    const int top = originY_ + s.top, bottom = originY_ + s.bottom;
    out += "\x1b[";
    if (top != 0) AppendInt(out, top + 1);
    // The bottom left out only where it is the terminal's own last row (the
    // part drawn may stop short of a very large terminal's).
    if (bottom != claimedRows_ - 1) {
        out += ';';
        AppendInt(out, bottom + 1);
    }
    out += 'r';
    int at = s.up ? bottom : top;
    if (at != 0) out += Csi(at + 1, 'd'); // VPA: no LF on the way that could scroll
    for (int i = 0; i < s.count; ++i)
        out += s.up ? "\n" : "\x1bM";
    out += "\x1b[r";
    termX_ = termY_ = 0;
    const size_t w = size_t(cols_);
    Drawn incoming{' ', uint8_t(curFg_ < 0 ? kBorderFg : curFg_),
                   caps_.colourErase && curBg_ >= 0 ? uint8_t(curBg_) : kUnknownColour, true};
    std::vector<Drawn> old(shown_.begin() + std::ptrdiff_t(size_t(top) * w),
                           shown_.begin() + std::ptrdiff_t(size_t(bottom + 1) * w));
    for (int r = top; r <= bottom; ++r) {
        int from = s.up ? r + s.count : r - s.count;
        for (size_t x = 0; x < w; ++x)
            shown_[size_t(r) * w + x] =
                from >= top && from <= bottom ? old[size_t(from - top) * w + x] : incoming;
    }
}

// Where the frame is a scroll of the last one, it is drawn both ways and the
// shorter goes out (and the writer's picture of the terminal with it).
void ScreenWriter::Render(const Frame& frame, std::string& out) {
    const size_t begin = out.size();
    Scroll scroll;
    if (!FindScroll(frame, scroll)) {
        RenderBody(frame, out, nullptr);
        Wrap(out, begin);
        return;
    }
    ScreenWriter before = *this;
    std::string plain;
    RenderBody(frame, plain, nullptr);
    ScreenWriter afterPlain = *this;
    *this = std::move(before);
    std::string scrolled;
    RenderBody(frame, scrolled, &scroll);
    if (scrolled.size() < plain.size()) {
        out += scrolled;
    } else {
        *this = std::move(afterPlain);
        out += plain;
    }
    Wrap(out, begin);
}

void ScreenWriter::RenderBody(const Frame& frame, std::string& out, const Scroll* scroll) {
    if (!valid_) Clear(out);
    int originX = this->originX(), originY = this->originY(frame.rows);
    // A screen of another height, or elsewhere on the terminal: the cells
    // of the old one that the new one leaves become border again, and the
    // cells that happen to match stay.
    bool moved = frame.rows != screenRows_ || originX != originX_ || originY != originY_;
    screenRows_ = frame.rows;
    originX_ = originX;
    originY_ = originY;
    int pointerIndex = frame.pointerShown ? frame.pointerRow * 80 + frame.pointerCol : -1;
    bool visible = frame.cursorShape != 0 && frame.cursorX >= 1 && frame.cursorX <= 80 &&
                   frame.cursorY >= 1 && frame.cursorY <= frame.rows;
    int cursorCol = originX_ + frame.cursorX - 1, cursorRow = originY_ + frame.cursorY - 1;
    if (!visible) cursorRow = -1;
    int top = moved ? 0 : std::max(0, originY_),
        bottom = moved ? rows_ : std::min(rows_, originY_ + screenRows_);
    // A key's answer changes a few rows: the others are passed over without
    // looking at their cells, which is most of the time a frame takes.
    const size_t screenCells = size_t(screenRows_) * 80;
    int pointerRow = frame.pointerShown ? originY_ + frame.pointerRow : -1;
    bool still = !moved && drawnCells_.size() == screenCells && drawnBlinkOn_ == frame.blinkOn;
    // After a scroll every row is looked at cell by cell: shown_ says what
    // the terminal holds, the cells of the last frame no longer stand
    // where they were.
    if (scroll) {
        SendScroll(*scroll, out);
        still = false;
    }
    for (int y = top; y < bottom; ++y) {
        int sy = y - originY_;
        if (still && sy >= 0 && sy < screenRows_ && y != cursorRow && y != pointerRow &&
            y != drawnPointerRow_ &&
            std::memcmp(frame.cells + sy * 80, drawnCells_.data() + sy * 80, 80 * 2) == 0)
            continue;
        for (int x = 0; x < cols_; ++x) {
            int sx = x - originX_;
            Drawn& w = want_[size_t(x)];
            if (sy >= 0 && sy < screenRows_ && sx >= 0 && sx < 80) {
                int i = sy * 80 + sx;
                w = Look(frame.cells[i], frame.blinkOn, i == pointerIndex);
            } else {
                w = Drawn{' ', kBorderFg, kBorderBg};
            }
            if (w.ch == 0xFF) w.ch = ' '; // a blank too, in one byte
        }
        DrawRow(y, y == cursorRow ? cursorCol : -1, out);
    }
    drawnCells_.assign(frame.cells, frame.cells + screenCells);
    drawnBlinkOn_ = frame.blinkOn;
    drawnPointerRow_ = pointerRow;
    if (visible) {
        if (caps_.plain && (cursorCol != termX_ || cursorRow != termY_)) termX_ = termY_ = -1;
        MoveTo(cursorCol, cursorRow, out);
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
    // A hidden cursor waits at the top-left: xterm and st, shrunk with the
    // cursor below their new height, scroll the alternate screen's rows
    // away and the shell's lines with them.
    if (!visible && (termX_ != 0 || termY_ != 0)) {
        if (caps_.plain) termX_ = termY_ = -1;
        MoveTo(0, 0, out);
    }
}

void ScreenWriter::RenderTooSmall(int needCols, int needRows, std::string& out) {
    valid_ = false;
    curFg_ = curBg_ = -1;
    termX_ = termY_ = -1;
    cursorVisible_ = 0;
    char line[160];
    std::snprintf(line, sizeof line, "Morvane needs a terminal of %d x %d; this one is %d x %d.",
                  needCols, needRows, claimedCols_, claimedRows_);
    const char* hint = "Please make the window larger.";
    const size_t begin = out.size();
    out += "\x1b[0m";
    if (caps_.plain) {
        const std::string blanks(size_t(cols_), ' ');
        for (int row = 0; row < rows_; ++row)
            out += MoveSequence(-1, -1, 0, row) + blanks;
    } else {
        out += "\x1b[2J";
    }
    out += "\x1b[?25l";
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
    out += "\x1b[H"; // the hidden cursor out of the way, as after a frame
    Wrap(out, begin);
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
                    out += "\x1b[0;" + ColourSgr(f, false, depth_, boldBright_) + ";" +
                           ColourSgr(b, true, depth_) + "m";
                fg = f;
                bg = b;
            }
            out += glyphs_[c & 0xFF];
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}
