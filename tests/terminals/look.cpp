// The smoke test's eyes (tests/terminals/run.sh):
//   look text LOG ROWS COLS   what the bytes of LOG show, one line a row, read
//                             through libvterm as the terminal would read them
//   look find LOG ROWS COLS TEXT
//                             the first cell (row, column, from 1) where TEXT
//                             stands on that screen; fails when nowhere
//   look plain LOG ROWS COLS BYTES
//                             the cells the first BYTES of LOG left, as the
//                             plainest stream that draws them: every cell
//                             written, no repeat, no erase, no cursor
//                             shortcut (a terminal shows the same pixels for
//                             it as for the reader's own bytes, unless it
//                             failed to carry out one of the reader's
//                             shortcuts)
//   look cells LOG ROWS COLS BYTES CAPTURE
//                             those cells against a tmux pane's, as
//                             capture-pane -e -p -N printed them: the cells
//                             that differ; fails when any do
//   look winsize              rows, columns and pixel size of the terminal on
//                             standard input
//   look bands PPM            the horizontal bands of a screenshot that hold
//                             anything but its background colour: the lines of
//                             text on a shell's screen ("y0 y1 x0" a band,
//                             x0 its leftmost ink), 4 pixels in from the sides
//   look same A B X Y W H     whether two screenshots agree in that rectangle
//   look foreign LOG ROWS COLS BYTES
//                             the characters on that screen that code page
//                             437 (the Linux console's font) has no glyph
//                             for; fails when any
//   look cursor LOG ROWS COLS BYTES
//                             where the cursor stands then, if shown
//   look differ A B [--edges PADX PADY CW CH] X Y W H [X Y W H...]
//                             the pixels two screenshots differ in within the
//                             first rectangle, but in those after it (and a
//                             shade on the cells' edges); fails when any
//   look which X Y W H REF... -- SHOT...
//                             for each SHOT a line "SHOT N D": the REF nearest
//                             to it in that rectangle (1 the first) and the
//                             pixels they differ in; N is 0 where D is more
//                             than an eighth of the fewest pixels two REFs
//                             differ in (a terminal whose glyphs blend into
//                             what was drawn before them, mlterm, differs
//                             from itself in a few pixels)
//   look picture PPM          how a screenshot looks: its distinct colours, how
//                             dark the surround of a centred picture is, and
//                             its most common colour
#include <vterm.h>

#include <iconv.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fputs(
        "usage: look text LOG ROWS COLS | find LOG ROWS COLS TEXT | plain LOG ROWS COLS BYTES | "
        "cells LOG ROWS COLS BYTES CAPTURE | winsize | bands PPM | same A B X Y W H | "
        "foreign LOG ROWS COLS BYTES | cursor LOG ROWS COLS BYTES | differ A B [--edges PADX PADY "
        "CW CH] X Y W H [X Y W H...] | which X Y W H REF... -- SHOT... | picture PPM\n",
        stderr);
    return 2;
}

// In one read: screenshots are megabytes, and the test build is unoptimised.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The reader writes code page 437 as UTF-8, or one byte a cell where the
// terminal shows no UTF-8: a log that holds fewer than 16 box or block
// glyphs in UTF-8 (its first question writes a box line in UTF-8 either
// way) is read a byte a cell, each byte above 127 taken as the character
// of that number (and written back as that one byte by Plain).
bool OneByteCells(const std::string& bytes) {
    int glyphs = 0;
    for (size_t at = bytes.find('\xE2'); at != std::string::npos && glyphs < 16;
         at = bytes.find('\xE2', at + 1))
        if (at + 1 < bytes.size() &&
            (bytes[at + 1] == '\x94' || bytes[at + 1] == '\x95' || bytes[at + 1] == '\x96'))
            ++glyphs;
    return glyphs < 16;
}

struct Screen {
    int rows = 0, cols = 0;
    bool oneByte = false;
    VTermPos cursor{0, 0};
    bool cursorShown = true;
    std::vector<VTermScreenCell> cells;
    const VTermScreenCell& At(int r, int c) const {
        return cells[size_t(r) * size_t(cols) + size_t(c)];
    }
};

// What the bytes of a log (its first LIMIT bytes, all of them when LIMIT is
// negative) leave on a rows x cols screen, cell by cell.
Screen Replay(const char* path, int rows, int cols, long limit = -1) {
    std::string bytes = ReadAll(path);
    Screen screen;
    // (The whole log tells, the screens before a limit alike.)
    screen.oneByte = OneByteCells(bytes);
    if (limit >= 0 && size_t(limit) < bytes.size()) bytes.resize(size_t(limit));
    // script(1) opens its log with a line of its own.
    if (bytes.rfind("Script started", 0) == 0) bytes.erase(0, bytes.find('\n') + 1);
    screen.rows = rows, screen.cols = cols;
    if (screen.oneByte) {
        // (Bytes 128-159 are C1 controls there, which the reader does not
        // mean: they come only from its first question's UTF-8 box line.)
        std::string wide;
        for (char b : bytes)
            if (static_cast<unsigned char>(b) < 0x80 || static_cast<unsigned char>(b) >= 0xA0)
                PutUtf8(wide, static_cast<unsigned char>(b));
        bytes.swap(wide);
    }
    VTerm* vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen* vs = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Screen*>(user)->cursorShown = val->boolean;
        return 1;
    };
    vterm_screen_set_callbacks(vs, &callbacks, &screen);
    vterm_screen_enable_altscreen(vs, 1);
    vterm_screen_reset(vs, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    vterm_screen_flush_damage(vs);
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &screen.cursor);
    screen.cells.resize(size_t(rows) * size_t(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            VTermScreenCell& cell = screen.cells[size_t(r) * size_t(cols) + size_t(c)];
            vterm_screen_get_cell(vs, VTermPos{r, c}, &cell);
            if (!cell.chars[0]) cell.chars[0] = ' ', cell.chars[1] = 0;
        }
    vterm_free(vt);
    return screen;
}

int Text(const char* path, int rows, int cols) {
    std::string out;
    Screen screen = Replay(path, rows, cols);
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c)
            PutUtf8(line, screen.At(r, c).chars[0]);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// TEXT is plain ASCII: the labels of the menus.
int Find(const char* path, int rows, int cols, const std::string& text) {
    Screen screen = Replay(path, rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + int(text.size()) <= cols; ++c) {
            size_t i = 0;
            while (i < text.size() && screen.At(r, c + int(i)).chars[0] ==
                                          uint32_t(static_cast<unsigned char>(text[i])))
                ++i;
            if (i == text.size()) {
                std::printf("%d %d\n", r + 1, c + 1);
                return 0;
            }
        }
    return 1;
}

// The SGR that sets a cell's attributes and colours from nothing, in the
// form the log gave its colours (an index or 24 bits).
std::string Pen(const VTermScreenCell& cell) {
    std::string sgr = "\x1b[0";
    const VTermScreenCellAttrs& a = cell.attrs;
    if (a.bold) sgr += ";1";
    if (a.italic) sgr += ";3";
    if (a.underline) sgr += ";4";
    if (a.blink) sgr += ";5";
    if (a.reverse) sgr += ";7";
    if (a.strike) sgr += ";9";
    auto colour = [&](const VTermColor& c, int base, bool isDefault) {
        if (isDefault) return;
        if (VTERM_COLOR_IS_INDEXED(&c)) {
            int i = c.indexed.idx;
            if (i < 8)
                sgr += ";" + std::to_string(base + i);
            else if (i < 16)
                sgr += ";" + std::to_string(base + 60 + i - 8);
            else
                sgr += ";" + std::to_string(base + 8) + ";5;" + std::to_string(i);
        } else {
            sgr += ";" + std::to_string(base + 8) + ";2;" + std::to_string(c.rgb.red) + ";" +
                   std::to_string(c.rgb.green) + ";" + std::to_string(c.rgb.blue);
        }
    };
    colour(cell.fg, 30, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    colour(cell.bg, 40, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    return sgr + "m";
}

// The same cells written the plainest way: each row from its first column
// (CUP), every cell written, each change of attributes a whole SGR from
// nothing; no repeat, no erase, no other cursor move. Autowrap off, as the
// reader has it, and the cursor hidden.
int Plain(const char* path, int rows, int cols, long limit) {
    Screen screen = Replay(path, rows, cols, limit);
    std::string out = "\x1b[?25l\x1b[?7l";
    for (int r = 0; r < rows; ++r) {
        out += "\x1b[" + std::to_string(r + 1) + ";1H";
        std::string pen;
        for (int c = 0; c < cols; ++c) {
            const VTermScreenCell& cell = screen.At(r, c);
            // (The right half of a wide character.)
            if (c > 0 && screen.At(r, c - 1).width == 2) continue;
            std::string want = Pen(cell);
            if (want != pen) out += want, pen = want;
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
                if (screen.oneByte && cell.chars[i] < 256)
                    out += char(cell.chars[i]);
                else
                    PutUtf8(out, cell.chars[i]);
            }
        }
    }
    out += "\x1b[0m";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

bool SameColour(const VTermColor& a, const VTermColor& b, uint8_t defaultFlag) {
    bool da = a.type & defaultFlag, db = b.type & defaultFlag;
    if (da || db) return da == db;
    if (VTERM_COLOR_IS_INDEXED(&a) != VTERM_COLOR_IS_INDEXED(&b)) return false;
    if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
    return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

std::string Describe(const VTermScreenCell& cell) {
    std::string out = "'";
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
        PutUtf8(out, cell.chars[i]);
    std::string pen = Pen(cell);
    return out + "' " + pen.substr(2, pen.size() - 3);
}

// The cells a log left (its first LIMIT bytes) against the cells of a pane
// as `tmux capture-pane -e -p -N` printed them: the differing cells, the
// first few of them each a line; fails when any differ.
int Cells(const char* path, int rows, int cols, long limit, const char* capture) {
    Screen meant = Replay(path, rows, cols, limit);
    // The capture's lines drawn on a screen of their own, each from the
    // first column.
    std::string lines = ReadAll(capture), drawn;
    while (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    for (char c : lines) {
        if (c == '\n') drawn += '\r';
        drawn += c;
    }
    std::string file = std::string(capture) + ".drawn";
    {
        std::ofstream out(file, std::ios::binary);
        out << drawn;
    }
    Screen shown = Replay(file.c_str(), rows, cols);
    long differing = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const VTermScreenCell &m = meant.At(r, c), &s = shown.At(r, c);
            bool sameChars = std::equal(m.chars, m.chars + VTERM_MAX_CHARS_PER_CELL, s.chars);
            // A blank cell: its colours are left to the screenshots (tmux
            // prints a cell it erased without them, though it shows them).
            bool blank = sameChars && m.chars[0] == ' ' && !m.chars[1];
            bool sameLook = m.attrs.bold == s.attrs.bold && m.attrs.italic == s.attrs.italic &&
                            m.attrs.underline == s.attrs.underline &&
                            m.attrs.blink == s.attrs.blink && m.attrs.reverse == s.attrs.reverse &&
                            SameColour(m.fg, s.fg, VTERM_COLOR_DEFAULT_FG) &&
                            SameColour(m.bg, s.bg, VTERM_COLOR_DEFAULT_BG);
            bool same = sameChars && (blank || sameLook);
            if (same) continue;
            if (++differing <= 8)
                std::printf("row %d column %d: meant %s, shown %s\n", r + 1, c + 1,
                            Describe(m).c_str(), Describe(s).c_str());
        }
    if (differing) std::printf("%ld cells differ\n", differing);
    return differing ? 1 : 0;
}

// Where the cursor stands (row and column from 1) when it is shown, after
// the first BYTES of LOG; fails when it is hidden.
int Cursor(const char* path, int rows, int cols, long limit) {
    Screen screen = Replay(path, rows, cols, limit);
    if (!screen.cursorShown) return 1;
    std::printf("%d %d\n", screen.cursor.row + 1, screen.cursor.col + 1);
    return 0;
}

// The characters on the screen the first BYTES of LOG left that code page
// 437 has no glyph for (glibc's IBM437 conversion: the Linux console's VGA
// font is that page), each once; fails when there are any.
int Foreign(const char* path, int rows, int cols, long limit) {
    Screen screen = Replay(path, rows, cols, limit);
    iconv_t cd = iconv_open("IBM437", "UTF-8");
    if (cd == iconv_t(-1)) return 2;
    std::set<uint32_t> foreign;
    for (const VTermScreenCell& cell : screen.cells) {
        uint32_t c = cell.chars[0];
        if (c < 0x80 || foreign.count(c)) continue;
        std::string in;
        PutUtf8(in, c);
        char out[8];
        char* from = in.data();
        char* to = out;
        size_t left = in.size(), room = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &from, &left, &to, &room) == size_t(-1)) foreign.insert(c);
    }
    iconv_close(cd);
    for (uint32_t c : foreign) {
        std::string glyph;
        PutUtf8(glyph, c);
        std::printf("U+%04X %s\n", unsigned(c), glyph.c_str());
    }
    return foreign.empty() ? 0 : 1;
}

int WinSize() {
    winsize ws{};
    if (ioctl(0, TIOCGWINSZ, &ws) != 0) return 1;
    std::printf("%d %d %d %d\n", ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel);
    return 0;
}

struct Ppm {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    unsigned Pixel(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

// A binary PPM (P6, maxval 255), as ImageMagick writes it.
bool ReadPpm(const char* path, Ppm& img) {
    std::string bytes = ReadAll(path);
    size_t at = 0;
    auto token = [&]() {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else {
                break;
            }
        }
        size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6") return false;
    img.width = std::atoi(token().c_str());
    img.height = std::atoi(token().c_str());
    if (token() != "255" || img.width <= 0 || img.height <= 0) return false;
    ++at;
    size_t size = size_t(img.width) * size_t(img.height) * 3;
    if (bytes.size() < at + size) return false;
    img.rgb.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return true;
}

unsigned MostCommon(const Ppm& img) {
    std::map<unsigned, long> count;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            ++count[img.Pixel(x, y)];
    return std::max_element(count.begin(), count.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// The outer pixels of a window are the terminal's border, where some
// terminals leave traces of what was drawn next to it (mlterm, after a
// sixel image); the bands are read inside it.
constexpr int kEdge = 4;

int Bands(const char* path) {
    Ppm img;
    if (!ReadPpm(path, img)) return 2;
    unsigned background = MostCommon(img);
    int start = -1, left = img.width;
    for (int y = 0; y <= img.height; ++y) {
        int first = -1;
        for (int x = kEdge; y < img.height && x < img.width - kEdge && first < 0; ++x)
            if (img.Pixel(x, y) != background) first = x;
        if (first >= 0) {
            if (start < 0) start = y;
            left = std::min(left, first);
        } else if (start >= 0) {
            std::printf("%d %d %d\n", start, y - 1, left);
            start = -1;
            left = img.width;
        }
    }
    return 0;
}

bool Agree(const Ppm& one, const Ppm& two, int x0, int y0, int w, int h) {
    // Shots of one window: a row at a time.
    if (one.width == two.width && one.height == two.height) {
        x0 = std::clamp(x0, 0, one.width);
        y0 = std::clamp(y0, 0, one.height);
        int x1 = std::clamp(x0 + w, x0, one.width), y1 = std::clamp(y0 + h, y0, one.height);
        for (int y = y0; y < y1; ++y) {
            size_t at = (size_t(y) * size_t(one.width) + size_t(x0)) * 3;
            if (std::memcmp(&one.rgb[at], &two.rgb[at], size_t(x1 - x0) * 3) != 0) return false;
        }
        return true;
    }
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            bool inOne = x < one.width && y < one.height, inTwo = x < two.width && y < two.height;
            if (inOne != inTwo || (inOne && one.Pixel(x, y) != two.Pixel(x, y))) return false;
        }
    return true;
}

int Same(const char* a, const char* b, int x0, int y0, int w, int h) {
    Ppm one, two;
    if (!ReadPpm(a, one) || !ReadPpm(b, two)) return 2;
    return Agree(one, two, x0, y0, w, h) ? 0 : 1;
}

// Pixels two screenshots of one size differ in within the rectangle.
long Differing(const Ppm& one, const Ppm& two, int x0, int y0, int w, int h) {
    if (one.width != two.width || one.height != two.height) return long(w) * h;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(one.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(one.width, x0 + w); ++x)
            n += one.Pixel(x, y) != two.Pixel(x, y);
    return n;
}

// Pixels two screenshots differ in within a rectangle, less the rectangles
// after it (the mouse pointer, where the screenshots show it; a row that
// pulses in colour), and the box they lie in; fails when any do.
int Differ(std::vector<std::string> a) {
    Ppm one, two;
    if (!ReadPpm(a[1].c_str(), one) || !ReadPpm(a[2].c_str(), two)) return 2;
    // --edges PADX PADY CW CH: the cells' grid, whose outer pixel columns
    // may differ by a shade (below).
    int grid[4] = {0, 0, 0, 0};
    if (a.size() >= 8 && a[3] == "--edges") {
        for (int i = 0; i < 4; ++i)
            grid[i] = std::atoi(a[size_t(4 + i)].c_str());
        a.erase(a.begin() + 3, a.begin() + 8);
    }
    if (a.size() < 7 || a.size() % 4 != 3) return Usage();
    // The edge of a glyph that hangs over into the next cell is painted
    // over or painted away depending on which of the two cells a terminal
    // painted last (xterm, in the runs it repaints): a shade at most, in
    // the first or last pixel column of a cell.
    auto edgeShade = [&](int x, int y) {
        if (grid[2] <= 0) return false;
        int within = (x - grid[0]) % grid[2];
        if (x < grid[0] || (within != 0 && within != grid[2] - 1)) return false;
        unsigned p = one.Pixel(x, y), q = two.Pixel(x, y);
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) > 24) return false;
        return true;
    };
    if (one.width != two.width || one.height != two.height) {
        std::printf("the screenshots are %dx%d and %dx%d\n", one.width, one.height, two.width,
                    two.height);
        return 1;
    }
    std::vector<int> v;
    for (size_t i = 3; i < a.size(); ++i)
        v.push_back(std::atoi(a[i].c_str()));
    auto masked = [&](int x, int y) {
        for (size_t i = 4; i + 3 < v.size(); i += 4)
            if (x >= v[i] && x < v[i] + v[i + 2] && y >= v[i + 1] && y < v[i + 1] + v[i + 3])
                return true;
        return false;
    };
    long n = 0;
    int left = one.width, top = one.height, right = -1, bottom = -1;
    for (int y = std::max(0, v[1]); y < std::min(one.height, v[1] + v[3]); ++y)
        for (int x = std::max(0, v[0]); x < std::min(one.width, v[0] + v[2]); ++x) {
            if (masked(x, y)) continue;
            if (one.Pixel(x, y) == two.Pixel(x, y) || edgeShade(x, y)) continue;
            ++n;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (n == 0) return 0;
    std::printf("%ld pixels differ, within x %d-%d, y %d-%d\n", n, left, right, top, bottom);
    return 1;
}

// Which of the whole states a screenshot shows, if any.
int Which(const std::vector<std::string>& a) {
    const int x0 = std::atoi(a[1].c_str()), y0 = std::atoi(a[2].c_str()),
              w = std::atoi(a[3].c_str()), h = std::atoi(a[4].c_str());
    auto split = std::find(a.begin() + 5, a.end(), "--");
    if (split == a.end()) return Usage();
    std::vector<Ppm> refs;
    for (auto it = a.begin() + 5; it != split; ++it) {
        refs.emplace_back();
        if (!ReadPpm(it->c_str(), refs.back())) return 2;
    }
    long apart = long(w) * h;
    for (size_t i = 0; i < refs.size(); ++i)
        for (size_t j = i + 1; j < refs.size(); ++j)
            apart = std::min(apart, Differing(refs[i], refs[j], x0, y0, w, h));
    for (auto it = split + 1; it != a.end(); ++it) {
        Ppm shot;
        size_t nearest = 0;
        long best = long(w) * h;
        if (ReadPpm(it->c_str(), shot)) {
            for (size_t i = 0; i < refs.size() && best > 0; ++i)
                if (Agree(shot, refs[i], x0, y0, w, h)) best = 0, nearest = i + 1;
            for (size_t i = 0; i < refs.size() && best > 0; ++i)
                if (long d = Differing(shot, refs[i], x0, y0, w, h); d < best)
                    best = d, nearest = i + 1;
        }
        std::printf("%s %zu %ld\n", it->c_str(), best * 8 <= apart ? nearest : 0, best);
    }
    return 0;
}

// Distinct colours over the whole shot, its most common colour, and the
// brightest channel in the top and bottom eighth (where a picture centred
// on a black screen leaves black), away from the edges, where a terminal
// may have a border.
int Picture(const char* path) {
    Ppm img;
    if (!ReadPpm(path, img)) return 2;
    std::set<unsigned> colours;
    int surround = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            unsigned p = img.Pixel(x, y);
            colours.insert(p);
            bool inner = x >= img.width / 8 && x < img.width - img.width / 8;
            int edge = img.height / 32;
            if (inner && ((y >= edge && y < img.height / 8) ||
                          (y >= img.height - img.height / 8 && y < img.height - edge)))
                surround = std::max({surround, int(p >> 16), int((p >> 8) & 255), int(p & 255)});
        }
    std::printf("colours %zu surround %d background %06x\n", colours.size(), surround,
                MostCommon(img));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "text")
        return Text(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (a.size() == 5 && a[0] == "find")
        return Find(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), a[4]);
    if (a.size() == 1 && a[0] == "winsize") return WinSize();
    if (a.size() == 2 && a[0] == "bands") return Bands(argv[2]);
    if (a.size() == 7 && a[0] == "same")
        return Same(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    std::atoi(argv[7]));
    if (a.size() == 2 && a[0] == "picture") return Picture(argv[2]);
    if (a.size() == 5 && a[0] == "plain")
        return Plain(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]));
    if (a.size() == 6 && a[0] == "cells")
        return Cells(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]), argv[6]);
    if (a.size() >= 7 && a[0] == "differ") return Differ(a);
    if (a.size() == 5 && a[0] == "foreign")
        return Foreign(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]));
    if (a.size() == 5 && a[0] == "cursor")
        return Cursor(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]));
    if (a.size() >= 7 && a[0] == "which") return Which(a);
    return Usage();
}
