// Screens of the real reader saved as .BIN files (80 columns of character
// and attribute pairs, code page 437, as VGA text memory holds them), for
// the README's pictures: tools/readme_images.sh renders them.
//
//   e2e_walk_frames OUTDIR
//
// writes OUTDIR/title.bin (80x25), menu.bin (80x50), article.bin (80x25) and
// logo.bin (80x25), each as the terminal showed it.
#include "term/cp437.h"
#include "tests/e2e/walk/walk.h"
#include "tests/support/vga_colours.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace e2e;
using namespace e2e::walk;

// The nearest of the 16 text colours (exact where the terminal drew 24-bit
// colour).
int Nearest(Rgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = long(c.r) - long((kVga[i] >> 16) & 0xFF),
             dg = long(c.g) - long((kVga[i] >> 8) & 0xFF), db = long(c.b) - long(kVga[i] & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

uint8_t Cp437(const std::string& glyph) {
    static const std::map<std::string, uint8_t> bytes = [] {
        std::map<std::string, uint8_t> m;
        for (int i = 255; i >= 0; --i)
            m[cp437::kUtf8[i]] = uint8_t(i);
        m[" "] = 0x20;
        return m;
    }();
    auto it = bytes.find(glyph);
    return it == bytes.end() ? uint8_t('?') : it->second;
}

// The emulated screen of `rows` rows as it stands in the terminal.
bool Save(const Terminal& t, int rows, const std::string& path) {
    std::string bin;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 80; ++c) {
            Cell cell = t.CellAt(t.ScreenLeft() + c, t.ScreenTop(rows) + r);
            int fg = cell.fgDefault ? 7 : Nearest(cell.fg);
            int bg = cell.bgDefault ? 0 : Nearest(cell.bg);
            if (cell.reverse) std::swap(fg, bg);
            bin += char(Cp437(cell.text));
            bin += char(((bg & 7) << 4) | fg);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << bin;
    std::printf("%s\n", path.c_str());
    return bool(out);
}

// Moves the pointer and waits until its cell shows it (inverted).
bool Settle(Terminal& t, const std::string& move, int screenCol, int row) {
    Cell before = t.CellAt(Col(screenCol), row);
    t.Write(move);
    return bool(t.WaitFor(
        [&] {
            Cell now = t.CellAt(Col(screenCol), row);
            return !(now.fg == before.fg && now.bg == before.bg && now.reverse == before.reverse);
        },
        "the pointer moved"));
}

bool Fail(const ::testing::AssertionResult& r) {
    if (r) return false;
    std::fprintf(stderr, "e2e_walk_frames: %s\n", r.message());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_walk_frames OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Terminal t(Reader());
    if (Fail(AtTitlePrompt(t)) || !Save(t, 25, dir + "/title.bin")) return 1;
    t.Write("y");
    if (Fail(AtMenuScreen(t, 1)) || Fail(Selected(t, Entries()[0]))) return 1;
    // The mouse pointer out of the way, on a blank cell of each screen.
    if (!Settle(t, SgrMouse(kMove, Col(80), Row50(47)), 80, Row50(47)) ||
        !Save(t, 50, dir + "/menu.bin"))
        return 1;
    t.Write(keys::kEnter);
    if (Fail(AtArticle(t, "  0%")) ||
        !Settle(t, SgrMouse(kMove, Col(80), Row25(24)), 80, Row25(24)) ||
        !Save(t, 25, dir + "/article.bin"))
        return 1;
    t.Write(keys::kEsc);
    if (Fail(AtMenuScreen(t, 1))) return 1;
    t.Write(keys::kRight);
    if (Fail(AtMenuScreen(t, 2))) return 1;
    t.Write(keys::kEnter);
    // The prompt pulses: taken when it is white.
    if (Fail(AtPressAKey(t)) ||
        Fail(t.WaitFor([&] { return t.CellAt(Col(35), Row25(25)).fg == kWhite; }, "white")))
        return 1;
    if (!Save(t, 25, dir + "/logo.bin")) return 1;
    return 0;
}
