#include "bench/bound.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace bound {

namespace {

constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max() / 4;
constexpr uint32_t kFullBlock = 0x2588;

int Digits(int n) {
    int d = 1;
    while (n >= 10)
        n /= 10, ++d;
    return d;
}

// CSI n and a final byte, the count 1 left out.
int CsiN(int n) {
    return 3 + (n == 1 ? 0 : Digits(n));
}

// An absolute position's parameter (0-based), the 1 left out.
int Abs(int zeroBased) {
    return zeroBased == 0 ? 0 : Digits(zeroBased + 1);
}

int Utf8Len(uint32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool Blank(uint32_t c) {
    return c == ' ' || c == 0xA0 || c == 0;
}

// One relative move along a row: CUF, CUB or BS (a count of 1 left out).
int Step(int from, int to) {
    int dx = to - from;
    if (dx == 0) return 0;
    if (dx > 0) return CsiN(dx);
    return std::min(-dx, CsiN(-dx));
}

// The shortest cursor moves on a screen of cols x rows. From an unknown
// place (fc < 0) only CUP, which leaves out a row or column of 1
// ("ESC[;5H", "ESC[5H", "ESC[H"). Along a row: CHA, CUF, CUB, BS, CR, and
// the tab stops of every 8th column (and the last one) reached by HT, CHT
// or CBT, each perhaps followed by one relative move (after CR too). Up or
// down: LF, CUD, CUU, RI, VPA, and CNL or CPL, which also go to the first
// column. A move is a vertical one and a horizontal one, or CUP.
class Moves {
  public:
    Moves() = default;
    Moves(int cols, int rows) : cols_(cols), rows_(rows) {
        along_.resize(size_t(cols) * size_t(cols));
        for (int f = 0; f < cols; ++f)
            for (int t = 0; t < cols; ++t)
                along_[size_t(f * cols + t)] = Along(f, t);
    }

    int Cost(int fc, int fr, int tc, int tr) const {
        int cup = 3 + Abs(tr) + (tc ? 1 + Digits(tc + 1) : 0);
        if (fc < 0) return cup;
        if (fc == tc && fr == tr) return 0;
        int dy = tr - fr;
        int horizontal = along_[size_t(fc * cols_ + tc)];
        if (dy == 0) return std::min(cup, horizontal);
        int vertical = 0;
        if (dy > 0)
            vertical = std::min({dy, CsiN(dy), 3 + Abs(tr)});
        else
            vertical = std::min({CsiN(-dy), 3 + Abs(tr), 2 * -dy});
        // CNL / CPL: the rows and the first column in one.
        int nextLine = CsiN(dy > 0 ? dy : -dy) + along_[size_t(tc)];
        return std::min({cup, vertical + horizontal, nextLine});
    }

  private:
    int NextStop(int c) const { return std::min(cols_ - 1, (c / 8 + 1) * 8); }
    int PrevStop(int c) const { return c > 0 ? (c - 1) / 8 * 8 : 0; }

    int Along(int fc, int tc) const {
        if (fc == tc) return 0;
        int best = std::min({3 + Abs(tc), Step(fc, tc), 1 + Step(0, tc)});
        // HT (one byte a stop) or CHT forward, from here or after CR.
        for (auto [from, base] : {std::pair{fc, 0}, std::pair{0, 1}}) {
            int at = from;
            for (int j = 1; at < cols_ - 1; ++j) {
                at = NextStop(at);
                best = std::min(best, base + std::min(j, CsiN(j)) + Step(at, tc));
            }
        }
        // CBT back.
        int at = fc;
        for (int j = 1; at > 0; ++j) {
            at = PrevStop(at);
            best = std::min(best, CsiN(j) + Step(at, tc));
        }
        return best;
    }

    int cols_ = 0, rows_ = 0;
    std::vector<int> along_; // fc * cols + tc
};

// The length of a colour's SGR parameters: 39/49 for the default, 3n/4n,
// 9n/10n, 38;5;n for palette colours, 38;2;r;g;b for 24-bit ones.
int ParamLen(const vt::Colour& c, bool bg) {
    switch (c.kind) {
    case vt::Colour::Default:
        return 2;
    case vt::Colour::Index:
        if (c.value < 8) return 2;
        if (c.value < 16) return bg ? 3 : 2;
        return 5 + Digits(int(c.value));
    case vt::Colour::Rgb:
        return 7 + Digits(int(c.value >> 16)) + Digits(int(c.value >> 8 & 0xFF)) +
               Digits(int(c.value & 0xFF));
    }
    return 0;
}

int IdOf(std::vector<vt::Colour>& table, const vt::Colour& c) {
    auto at = std::find(table.begin(), table.end(), c);
    if (at != table.end()) return int(at - table.begin());
    table.push_back(c);
    return int(table.size()) - 1;
}

// The frame as the search sees it: colours as numbers (0 the default), the
// pen as one number (fg * nB + bg).
struct Model {
    int cols = 0, rows = 0, n = 0;
    Form form;
    std::vector<vt::Colour> fgs{vt::Colour{}}, bgs{vt::Colour{}};
    int nF = 0, nB = 0, pens = 0;
    std::vector<uint32_t> glyph;
    std::vector<int> tf, tb;
    std::vector<uint32_t> beforeGlyph;
    std::vector<int> bf, bb;
    std::vector<int> nextBad;  // first cell from i that does not show right yet
    std::vector<uint32_t> sgr; // pens x pens
    int startPen = 0;
    int window = 0; // the longest CUP: never worth sending more cells again
    Moves moves;

    bool Looks(uint32_t g, int f, int b, int i) const {
        if (form.invisibleFree) {
            if (Blank(glyph[i])) return Blank(g) && b == tb[i];
            if (glyph[i] == kFullBlock) return g == kFullBlock && f == tf[i];
        }
        return g == glyph[i] && f == tf[i] && b == tb[i];
    }
    uint32_t WriteGlyph(int i) const {
        return form.invisibleFree && Blank(glyph[i]) ? ' ' : glyph[i];
    }
    bool Fits(int pen, int i) const { return Looks(WriteGlyph(i), pen / nB, pen % nB, i); }
    bool Erases(int pen, int i) const { return Looks(' ', pen / nB, pen % nB, i); }
};

Model Build(const vt::Screen& before, const vt::Screen& after, const Start& start, Form form) {
    Model m;
    m.cols = after.cols;
    m.rows = after.rows;
    m.n = m.cols * m.rows;
    m.form = form;
    for (int i = 0; i < m.n; ++i) {
        const vt::Cell& a = after.cells[size_t(i)];
        const vt::Cell& b = before.cells[size_t(i)];
        m.glyph.push_back(Blank(a.ch) && a.ch != 0xA0 ? ' ' : a.ch);
        m.tf.push_back(IdOf(m.fgs, a.fg));
        m.tb.push_back(IdOf(m.bgs, a.bg));
        m.beforeGlyph.push_back(Blank(b.ch) && b.ch != 0xA0 ? ' ' : b.ch);
        m.bf.push_back(IdOf(m.fgs, b.fg));
        m.bb.push_back(IdOf(m.bgs, b.bg));
    }
    int sf = IdOf(m.fgs, start.fg), sb = IdOf(m.bgs, start.bg);
    m.nF = int(m.fgs.size());
    m.nB = int(m.bgs.size());
    m.pens = m.nF * m.nB;
    m.startPen = sf * m.nB + sb;
    m.nextBad.assign(size_t(m.n) + 1, m.n);
    for (int i = m.n - 1; i >= 0; --i)
        m.nextBad[size_t(i)] =
            m.Looks(m.beforeGlyph[size_t(i)], m.bf[size_t(i)], m.bb[size_t(i)], i)
                ? m.nextBad[size_t(i) + 1]
                : i;
    m.sgr.assign(size_t(m.pens) * size_t(m.pens), 0);
    for (int from = 0; from < m.pens; ++from)
        for (int to = 0; to < m.pens; ++to) {
            int ff = from / m.nB, fb = from % m.nB, tf = to / m.nB, tb = to % m.nB;
            if (from == to) continue;
            int lf = ParamLen(m.fgs[size_t(tf)], false), lb = ParamLen(m.bgs[size_t(tb)], true);
            // Only what changes.
            int changes = 3 + (ff != tf ? lf : 0) + (fb != tb ? lb : 0) + (ff != tf && fb != tb);
            // A reset first ("ESC[;...m", the 0 left out), then what is not
            // the default.
            int reset = 3 + (tf ? 1 + lf : 0) + (tb ? 1 + lb : 0);
            m.sgr[size_t(from * m.pens + to)] = uint32_t(std::min(changes, reset));
        }
    m.window = 3 + Digits(m.rows) + 1 + Digits(m.cols);
    m.moves = Moves(m.cols, m.rows);
    return m;
}

// The bytes that are the same for every encoder: the cursor shown or hidden.
uint32_t CursorModeCost(const vt::Screen& before, const vt::Screen& after) {
    return before.cursorVisible != after.cursorVisible ? 6 : 0;
}

// A scroll of the rows top..bottom (0-based, both included) by count rows:
// up (the rows move up, blank ones come in at the bottom) or down.
struct Scroll {
    int top = 0, bottom = 0, count = 1;
    bool up = true;
};

// One way to send a scroll, and where it leaves the cursor.
struct Sent {
    int cost = 0, col = -1, row = -1;
};

// Over the whole screen SU or SD, the cursor left where it is; a region down
// to the last row DL or IL at its first row, the cursor moved to that row's
// first column first; any region DECSTBM ("ESC[18;34r", a top of 1 or a
// bottom at the last row left out), SU or SD and the region reset
// ("ESC[r"), which leave the cursor at home.
std::vector<Sent> WaysToSend(const Scroll& s, const Model& m, int fc, int fr) {
    const int n = CsiN(s.count);
    if (s.top == 0 && s.bottom == m.rows - 1) return {Sent{n, fc, fr}};
    std::vector<Sent> ways;
    if (s.bottom == m.rows - 1) ways.push_back(Sent{m.moves.Cost(fc, fr, 0, s.top) + n, 0, s.top});
    int region = 3 + (s.top ? Digits(s.top + 1) : 0) +
                 (s.bottom < m.rows - 1 ? 1 + Digits(s.bottom + 1) : 0);
    ways.push_back(Sent{region + n + 3, 0, 0});
    return ways;
}

// The cells after the scroll; blank the cell that comes in (the pen's
// blank: terminals that erase in colour fill with the background set).
template <typename T>
void ApplyScroll(std::vector<T>& cells, int cols, const Scroll& s, const T& blank) {
    const std::vector<T> old = cells;
    for (int r = s.top; r <= s.bottom; ++r) {
        int from = s.up ? r + s.count : r - s.count;
        for (int c = 0; c < cols; ++c)
            cells[size_t(r * cols + c)] =
                from >= s.top && from <= s.bottom ? old[size_t(from * cols + c)] : blank;
    }
}

std::vector<Scroll> EveryScroll(int rows) {
    std::vector<Scroll> all;
    for (int top = 0; top < rows; ++top)
        for (int bottom = top + 1; bottom < rows; ++bottom)
            for (int count = 1; count <= bottom - top; ++count)
                for (bool up : {true, false})
                    all.push_back(Scroll{top, bottom, count, up});
    return all;
}

// Screens of up to this many rows try every scroll; larger ones the few
// that bring the most rows right (kScrollsTried).
constexpr int kEveryScrollRows = 4;
constexpr size_t kScrollsTried = 6;

// The scrolls worth trying: by the rows they bring right less the rows
// they spoil (a row that comes in counts as right when the frame's row is
// blanks of one background), those that gain.
std::vector<Scroll> ScrollsToTry(const Model& m) {
    if (m.rows <= kEveryScrollRows) return EveryScroll(m.rows);
    const int R = m.rows, C = m.cols;
    // fits[src * R + dst]: the row src of the screen before shows right as
    // the frame's row dst.
    std::vector<char> fits(size_t(R) * size_t(R)), blankRow(static_cast<size_t>(R));
    for (int dst = 0; dst < R; ++dst) {
        bool blank = true;
        for (int c = 0; c < C && blank; ++c) {
            int i = dst * C + c;
            blank = Blank(m.glyph[size_t(i)]) && m.tb[size_t(i)] == m.tb[size_t(dst * C)];
        }
        blankRow[size_t(dst)] = blank;
        for (int src = 0; src < R; ++src) {
            bool ok = true;
            for (int c = 0; c < C && ok; ++c) {
                int from = src * C + c;
                ok = m.Looks(m.beforeGlyph[size_t(from)], m.bf[size_t(from)], m.bb[size_t(from)],
                             dst * C + c);
            }
            fits[size_t(src * R + dst)] = ok;
        }
    }
    std::vector<std::pair<int, Scroll>> scored;
    for (const Scroll& s : EveryScroll(R)) {
        int gain = 0;
        for (int r = s.top; r <= s.bottom; ++r) {
            int from = s.up ? r + s.count : r - s.count;
            bool now = from >= s.top && from <= s.bottom ? fits[size_t(from * R + r)]
                                                         : blankRow[size_t(r)];
            gain += int(now) - int(fits[size_t(r * R + r)]);
        }
        if (gain > 0) scored.push_back({gain, s});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Scroll> out;
    for (size_t i = 0; i < scored.size() && i < kScrollsTried; ++i)
        out.push_back(scored[i].second);
    return out;
}

} // namespace

Start StartAfter(const vt::Screen& s) {
    return Start{s.cursorCol, s.cursorRow, s.penFg, s.penBg};
}

namespace {

// Without clearing the screen first.
uint64_t Plain(const vt::Screen& before, const vt::Screen& after, const Start& start, Form form) {
    const Model m = Build(before, after, start, form);
    const int n = m.n, cols = m.cols, P = m.pens;
    // dp: the cursor at cell p, every cell before p right; wrapped: the same
    // with the cursor in the last column of the row before, its next glyph
    // going to p (autowrap).
    std::vector<uint32_t> dp(size_t(n + 1) * size_t(P), kNever), wrapped = dp;
    uint32_t best = kNever;
    auto finalMove = [&](int c, int r) -> uint32_t {
        if (after.cursorVisible)
            return uint32_t(m.moves.Cost(c, r, after.cursorCol, after.cursorRow));
        return form.hiddenCursorHome ? uint32_t(m.moves.Cost(c, r, 0, 0)) : 0;
    };
    auto relax = [](uint32_t& slot, uint32_t v) {
        if (v < slot) slot = v;
    };
    // From the cursor at (c, r), cells up to from right: a move to one of
    // the cells just before the next wrong one, or the end.
    auto moveOn = [&](int c, int r, int from, int lowest, int pen, uint32_t cost) {
        int bad = m.nextBad[size_t(from)];
        if (bad == n) {
            relax(best, cost + finalMove(c, r));
            return;
        }
        for (int q = std::max(lowest, bad - m.window); q <= bad; ++q)
            relax(dp[size_t(q) * size_t(P) + size_t(pen)],
                  cost + uint32_t(m.moves.Cost(c, r, q % cols, q / cols)));
    };
    // Landing after a glyph (or a repeat) that ended in cell last.
    auto land = [&](int last, int pen, uint32_t cost) {
        if (last % cols == cols - 1) {
            if (last + 1 == n)
                relax(best, cost + finalMove(cols - 1, m.rows - 1));
            else
                relax(wrapped[size_t(last + 1) * size_t(P) + size_t(pen)], cost);
        } else {
            relax(dp[size_t(last + 1) * size_t(P) + size_t(pen)], cost);
        }
    };
    {
        int sc = start.col, sr = start.row;
        int first = m.nextBad[0];
        if (first == n) return best = finalMove(sc, sr) + CursorModeCost(before, after);
        if (sc >= 0) {
            int p0 = sr * cols + sc;
            if (p0 <= first) relax(dp[size_t(p0) * size_t(P) + size_t(m.startPen)], 0);
        }
        for (int q = std::max(0, first - m.window); q <= first; ++q)
            relax(dp[size_t(q) * size_t(P) + size_t(m.startPen)],
                  uint32_t(m.moves.Cost(sc, sc < 0 ? -1 : sr, q % cols, q / cols)));
    }
    std::vector<uint32_t> any(static_cast<size_t>(P));
    std::vector<int> liveAny, liveHere;
    for (int p = 0; p < n; ++p) {
        const uint32_t* here = &dp[size_t(p) * size_t(P)];
        const uint32_t* wrap = &wrapped[size_t(p) * size_t(P)];
        bool reached = false;
        for (int c = 0; c < P; ++c) {
            any[size_t(c)] = std::min(here[c], wrap[c]);
            reached |= any[size_t(c)] < kNever;
        }
        if (!reached) continue;
        int col = p % cols, row = p / cols;
        // The colours set for cell p, from any pen reached.
        liveAny.clear();
        liveHere.clear();
        for (int c = 0; c < P; ++c) {
            if (any[size_t(c)] < kNever) liveAny.push_back(c);
            if (here[c] < kNever) liveHere.push_back(c);
        }
        auto enterFrom = [&](const uint32_t* from, const std::vector<int>& live, int pen) {
            uint32_t e = kNever;
            for (int c : live)
                e = std::min(e, from[c] + m.sgr[size_t(c * P + pen)]);
            return e;
        };
        // Write cell p, and perhaps repeat it.
        uint32_t g = m.WriteGlyph(p);
        for (int pen = 0; pen < P; ++pen) {
            if (!m.Fits(pen, p)) continue;
            uint32_t e = enterFrom(any.data(), liveAny, pen);
            if (e >= kNever) continue;
            uint32_t cost = e + uint32_t(Utf8Len(g));
            land(p, pen, cost);
            if (!m.form.repeat) continue;
            for (int k = 1; col + k < cols && m.Looks(g, pen / m.nB, pen % m.nB, p + k); ++k)
                land(p + k, pen, cost + uint32_t(CsiN(k)));
        }
        // Move on over cells that are right.
        for (int c = 0; c < P; ++c) {
            if (here[c] < kNever) moveOn(col, row, p, p + 1, c, here[c]);
            if (wrap[c] < kNever) moveOn(cols - 1, row - 1, p, p, c, wrap[c]);
        }
        // Erase a run of blanks from p, then move on.
        for (int pen = 0; pen < P; ++pen) {
            if (!m.Erases(pen, p)) continue;
            uint32_t e = enterFrom(here, liveHere, pen);
            if (e >= kNever) continue;
            int k = 0;
            while (col + k < cols && m.Erases(pen, p + k))
                ++k;
            for (int len = 1; len <= k; ++len)
                moveOn(col, row, p + len, p + len, pen, e + uint32_t(CsiN(len)));
            if (col + k == cols) moveOn(col, row, p + k, p + k, pen, e + 3);
        }
    }
    return best + CursorModeCost(before, after);
}

} // namespace

// Either the cells as they are, or the whole screen erased first (ED 2J,
// which leaves the cursor where it is) in colours that a blank cell of the
// frame needs, or one scroll first, in the colours set or in those of the
// blanks the rows that come in need (every pen on small screens).
uint64_t Bound(const vt::Screen& before, const vt::Screen& after, const Start& start, Form form) {
    uint64_t best = Plain(before, after, start, form);
    const Model m = Build(before, after, start, form);
    auto colours = [&](int pen) {
        return std::pair{m.fgs[size_t(pen / m.nB)], m.bgs[size_t(pen % m.nB)]};
    };
    std::vector<int> pens;
    for (int i = 0; i < m.n; ++i)
        for (int pen = 0; pen < m.pens; ++pen)
            if (m.Erases(pen, i) && std::find(pens.begin(), pens.end(), pen) == pens.end())
                pens.push_back(pen);
    for (int pen : pens) {
        vt::Screen cleared = before;
        auto [fg, bg] = colours(pen);
        for (vt::Cell& c : cleared.cells)
            c = vt::Cell{' ', fg, bg};
        Start st = start;
        st.fg = fg;
        st.bg = bg;
        uint64_t cost = m.sgr[size_t(m.startPen * m.pens + pen)] + 4;
        if (cost >= best) continue;
        best = std::min(best, cost + Plain(cleared, after, st, form));
    }
    const bool everyPen = m.rows <= kEveryScrollRows;
    for (const Scroll& s : ScrollsToTry(m)) {
        std::vector<int> tried{m.startPen};
        if (everyPen) {
            for (int pen = 0; pen < m.pens; ++pen)
                if (pen != m.startPen) tried.push_back(pen);
        } else {
            // The pen that erases the most cells of the rows that come in.
            int top = s.up ? s.bottom - s.count + 1 : s.top, most = 0, pick = -1;
            for (int pen = 0; pen < m.pens; ++pen) {
                int erased = 0;
                for (int i = top * m.cols; i < (top + s.count) * m.cols; ++i)
                    erased += m.Erases(pen, i);
                if (erased > most) most = erased, pick = pen;
            }
            if (pick >= 0 && pick != m.startPen) tried.push_back(pick);
        }
        for (int pen : tried) {
            auto [fg, bg] = colours(pen);
            vt::Screen scrolled = before;
            ApplyScroll(scrolled.cells, m.cols, s, vt::Cell{' ', fg, bg});
            for (const Sent& way : WaysToSend(s, m, start.col, start.col < 0 ? -1 : start.row)) {
                uint64_t cost = m.sgr[size_t(m.startPen * m.pens + pen)] + uint64_t(way.cost);
                if (cost >= best) continue;
                Start st{way.col, way.row, fg, bg};
                best = std::min(best, cost + Plain(scrolled, after, st, form));
            }
        }
    }
    return best;
}

uint64_t BruteForce(const vt::Screen& before, const vt::Screen& after, const Start& start,
                    Form form) {
    const Model m = Build(before, after, start, form);
    const int n = m.n, cols = m.cols, P = m.pens;
    std::vector<uint32_t> glyphs{' '};
    for (uint32_t g : m.glyph)
        if (std::find(glyphs.begin(), glyphs.end(), g) == glyphs.end()) glyphs.push_back(g);
    // A state: the cursor's cell (-1 unknown), whether it waits to wrap,
    // the pen, and each cell as glyph, fg, bg.
    struct State {
        int cur = -1;
        bool pending = false;
        bool started = false; // written or moved since the start
        bool erased = false, scrolled = false;
        int pen = 0;
        std::vector<uint32_t> cells;
    };
    auto cellOf = [&](uint32_t g, int f, int b) {
        return (g << 16) | uint32_t(f << 8) | uint32_t(b);
    };
    auto key = [&](const State& s) {
        std::string k = std::to_string(s.cur) + (s.pending ? "w" : ".") + (s.started ? "s" : "-") +
                        std::to_string(s.pen) + (s.erased ? "e" : "") + (s.scrolled ? "r" : "");
        for (uint32_t c : s.cells)
            k += ',' + std::to_string(c);
        return k;
    };
    auto right = [&](const State& s, int i) {
        uint32_t c = s.cells[size_t(i)];
        return m.Looks(c >> 16, int(c >> 8 & 0xFF), int(c & 0xFF), i);
    };
    State s0;
    s0.cur = start.col < 0 ? -1 : start.row * cols + start.col;
    s0.pen = m.startPen;
    for (int i = 0; i < n; ++i)
        s0.cells.push_back(cellOf(m.beforeGlyph[size_t(i)], m.bf[size_t(i)], m.bb[size_t(i)]));
    using Item = std::pair<uint32_t, std::string>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    std::unordered_map<std::string, uint32_t> dist;
    std::unordered_map<std::string, State> states;
    uint32_t best = kNever;
    auto push = [&](const State& s, uint32_t cost) {
        // Row order: every cell before the cursor is final.
        for (int i = 0; s.started && i < std::min(s.cur, n); ++i)
            if (!right(s, i)) return;
        std::string k = key(s);
        auto at = dist.find(k);
        if (at != dist.end() && at->second <= cost) return;
        dist[k] = cost;
        states[k] = s;
        queue.push({cost, k});
    };
    push(s0, 0);
    while (!queue.empty()) {
        auto [cost, at] = queue.top();
        queue.pop();
        if (cost != dist[at] || cost >= best) continue;
        const State s = states[at];
        int pc = -1, pr = -1; // where the cursor stands
        if (s.cur >= 0) {
            pc = s.pending ? cols - 1 : s.cur % cols;
            pr = s.pending ? s.cur / cols - 1 : s.cur / cols;
        }
        bool done = true;
        for (int i = 0; i < n && done; ++i)
            done = right(s, i);
        if (done && after.cursorVisible)
            best = std::min(
                best, cost + uint32_t(m.moves.Cost(pc, pr, after.cursorCol, after.cursorRow)));
        else if (done && form.hiddenCursorHome)
            best = std::min(best, cost + uint32_t(m.moves.Cost(pc, pr, 0, 0)));
        else if (done)
            best = std::min(best, cost);
        for (int pen = 0; pen < P; ++pen) {
            if (pen == s.pen) continue;
            State t = s;
            t.pen = pen;
            push(t, cost + m.sgr[size_t(s.pen * P + pen)]);
        }
        if (!s.started && !s.scrolled) {
            // ED 2J: every cell erased, the cursor left where it is.
            State t = s;
            t.erased = true;
            for (uint32_t& c : t.cells)
                c = cellOf(' ', s.pen / m.nB, s.pen % m.nB);
            push(t, cost + 4);
        }
        if (!s.started && !s.erased && !s.scrolled) {
            // One scroll, in any way that sends it.
            for (const Scroll& sc : EveryScroll(m.rows))
                for (const Sent& way : WaysToSend(sc, m, pc, pr)) {
                    State t = s;
                    t.scrolled = true;
                    ApplyScroll(t.cells, cols, sc, cellOf(' ', s.pen / m.nB, s.pen % m.nB));
                    t.cur = way.col < 0 ? -1 : way.row * cols + way.col;
                    t.pending = false;
                    push(t, cost + uint32_t(way.cost));
                }
        }
        for (int q = 0; q < n; ++q) {
            if (s.started && (s.pending ? q < s.cur : q <= s.cur)) continue;
            State t = s;
            t.cur = q;
            t.pending = false;
            t.started = true;
            push(t, cost + uint32_t(m.moves.Cost(pc, pr, q % cols, q / cols)));
        }
        if (s.cur < 0 || s.cur >= n) continue;
        int col = s.cur % cols;
        uint32_t f = uint32_t(s.pen / m.nB), b = uint32_t(s.pen % m.nB);
        for (uint32_t g : glyphs)
            for (int k = 0; col + k < cols; ++k) {
                if (k > 0 && !m.form.repeat) break;
                State t = s;
                t.started = true;
                for (int i = 0; i <= k; ++i)
                    t.cells[size_t(s.cur + i)] = cellOf(g, int(f), int(b));
                int last = s.cur + k;
                t.cur = last + 1;
                t.pending = last % cols == cols - 1;
                if (t.pending && t.cur == n) t.cur = n; // stays in the last cell
                push(t, cost + uint32_t(Utf8Len(g)) + (k ? uint32_t(CsiN(k)) : 0));
            }
        if (s.pending) continue;
        // Erasing only cells that then show right, as in Bound.
        for (int k = 1; col + k <= cols; ++k) {
            if (!m.Erases(s.pen, s.cur + k - 1)) break;
            State t = s;
            t.started = true;
            for (int i = 0; i < k; ++i)
                t.cells[size_t(s.cur + i)] = cellOf(' ', int(f), int(b));
            push(t, cost + uint32_t(CsiN(k)));
            if (col + k == cols) push(t, cost + 3);
        }
    }
    return best + CursorModeCost(before, after);
}

} // namespace bound
