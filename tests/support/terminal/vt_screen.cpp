/*
 * Wraps a libvterm instance and turns its cells, cursor and pen into plain values. Fed bytes
 * change libvterm's state, and during that call its callbacks record modes, collect scrolled-off
 * lines and pass answers on. The readers query libvterm afresh at each call, and the text searches
 * are built on the single-cell reader. Positions are 1-based with the column first on this side,
 * 0-based with the row first in libvterm.
 */
#include "tests/support/terminal/vt_screen.h"

#include "tests/support/terminal/utf8.h"

#include <cstdio>

namespace testterm {

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    char buf[16];
    // Seven characters and the ending zero fit in buf; 255, 128, 0 gives "#FF8000".
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return os << buf;
}

std::string RightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

namespace {

// The characters of a libvterm cell as UTF-8; "" for the right half of a
// wide character.
void AppendCell(std::string& out, const VTermScreenCell& c) {
    // An empty cell still takes up a column, so it gives a space. Otherwise the base character
    // comes first and its combining characters follow, up to a zero or the array's end.
    if (c.chars[0] == 0)
        out += ' ';
    else if (c.chars[0] != uint32_t(-1))
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k)
            AppendUtf8(out, c.chars[k]);
}

} // namespace

// libvterm's callbacks, which reach the screen's private state.
struct ScreenHooks {
    // `user` is the VtScreen given when the callback was set. Without a listener the answer is
    // dropped.
    static void Output(const char* s, size_t len, void* user) {
        auto* v = static_cast<VtScreen*>(user);
        if (v->onAnswer) v->onAnswer(std::string_view(s, len));
    }
    static int TermProp(VTermProp prop, VTermValue* val, void* user) {
        auto* v = static_cast<VtScreen*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            v->cursorVisible_ = val->boolean;
            break;
        case VTERM_PROP_ALTSCREEN:
            v->altScreen_ = val->boolean;
            break;
        case VTERM_PROP_MOUSE:
            v->mouseMode_ = val->number;
            break;
        default:
            break;
        }
        return 1;
    }
    // Called as a line leaves the top of the screen. The right half of a wide character adds
    // nothing here, so a line's text may hold fewer characters than it had columns.
    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        std::string line;
        for (int i = 0; i < cols; ++i)
            AppendCell(line, cells[i]);
        static_cast<VtScreen*>(user)->scrollback_.push_back(RightTrimmed(line));
        return 1;
    }
};

namespace {
// The entries go by position: the fourth takes property changes, the seventh lines pushed off the
// top. The eighth, which would give lines back when the screen grows, is null, so scrollback_
// keeps them.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, ScreenHooks::TermProp, nullptr, nullptr, ScreenHooks::PushLine,
    nullptr,
};
} // namespace

VtScreen::VtScreen(int cols, int rows, bool utf8, bool altScreen)
    : cols_(cols), rows_(rows), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, ScreenHooks::Output, this);
    screen_ = vterm_obtain_screen(vt_);
    if (altScreen) vterm_screen_enable_altscreen(screen_, 1);
    // Set before the reset, so that the properties the reset announces already reach this object.
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    // The screen layer belongs to the VTerm and is freed with it, so screen_ needs no call of its
    // own.
    vterm_free(vt_);
}

void VtScreen::Feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtScreen::Flush() {
    vterm_screen_flush_damage(screen_);
}

void VtScreen::Resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    // A shrinking screen may push lines off the top, so scrollback_ can grow during this call.
    vterm_set_size(vt_, rows, cols);
}

VTermScreenCell VtScreen::RawCell(int col, int row) const {
    // Zeroed first, so a position outside the screen gives an empty cell. Column 5 of row 2 is
    // asked for as row 1, column 4.
    VTermScreenCell vc{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &vc);
    return vc;
}

Rgb VtScreen::ToRgb(VTermColor c) const {
    // The conversion rewrites the colour in place, here only the parameter's copy.
    vterm_screen_convert_color_to_rgb(screen_, &c);
    return Rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
}

Cell VtScreen::CellAt(int col, int row) const {
    Cell cell;
    if (col < 1 || col > cols_ || row < 1 || row > rows_) return cell;
    VTermScreenCell vc;
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &vc)) return cell;
    // Empty cells and right halves of wide characters keep the default space, so a wide character
    // reads as itself and then a blank.
    if (vc.chars[0] != 0 && vc.chars[0] != uint32_t(-1)) {
        cell.text.clear();
        AppendCell(cell.text, vc);
        cell.ch = vc.chars[0];
    }
    auto colour = [&](const VTermColor& c, Rgb& rgb, int& index, bool& isDefault, bool fg) {
        isDefault = fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
        // Only an indexed colour sets the index; one given as RGB leaves it at -1.
        if (VTERM_COLOR_IS_INDEXED(&c)) index = c.indexed.idx;
        rgb = ToRgb(c);
    };
    colour(vc.fg, cell.fg, cell.fgIndex, cell.fgDefault, true);
    colour(vc.bg, cell.bg, cell.bgIndex, cell.bgDefault, false);
    cell.reverse = vc.attrs.reverse;
    cell.bold = vc.attrs.bold;
    cell.blink = vc.attrs.blink;
    return cell;
}

Cell VtScreen::Pen() const {
    Cell pen;
    // The pen is kept in libvterm's state layer rather than in the screen's cells. Only its
    // colours are read, so the text stays a space and the attributes stay off.
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue v;
    auto colour = [&](VTermAttr attr, Rgb& rgb, int& index, bool& isDefault, bool fg) {
        vterm_state_get_penattr(state, attr, &v);
        isDefault = fg ? VTERM_COLOR_IS_DEFAULT_FG(&v.color) : VTERM_COLOR_IS_DEFAULT_BG(&v.color);
        if (VTERM_COLOR_IS_INDEXED(&v.color)) index = v.color.indexed.idx;
        rgb = ToRgb(v.color);
    };
    colour(VTERM_ATTR_FOREGROUND, pen.fg, pen.fgIndex, pen.fgDefault, true);
    colour(VTERM_ATTR_BACKGROUND, pen.bg, pen.bgIndex, pen.bgDefault, false);
    return pen;
}

std::string VtScreen::Text(int col, int row, int len) const {
    std::string s;
    // Columns beyond the screen's edge add a space each, as CellAt gives a blank there.
    for (int c = col; c < col + len; ++c)
        s += CellAt(c, row).text;
    return s;
}

std::string VtScreen::Row(int row) const {
    return RightTrimmed(Text(1, row, cols_));
}

int VtScreen::FindRow(std::string_view text) const {
    // Rows are searched one at a time, so text that wraps onto the next row is not found; an empty
    // text matches row 1.
    for (int r = 1; r <= rows_; ++r)
        if (Row(r).find(text) != std::string::npos) return r;
    return 0;
}

std::vector<std::string> VtScreen::History() const {
    std::vector<std::string> lines = scrollback_;
    int last = rows_;
    // Only blank rows at the bottom are dropped. With text on rows 1 and 3 alone, last stops at 3
    // and row 2 is kept as an empty string; a blank screen adds nothing to the scrollback.
    while (last > 0 && Row(last).empty())
        --last;
    for (int r = 1; r <= last; ++r)
        lines.push_back(Row(r));
    return lines;
}

std::pair<int, int> VtScreen::Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // Swapped as well as shifted: libvterm's row 0, column 4 becomes {5, 1}.
    return {pos.col + 1, pos.row + 1};
}

} // namespace testterm
