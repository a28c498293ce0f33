#include "viewer/draw.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <memory>
#include <vector>

namespace viewer {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Config =
    std::unique_ptr<ChafaCanvasConfig, Deleter<ChafaCanvasConfig, chafa_canvas_config_unref>>;
using Canvas = std::unique_ptr<ChafaCanvas, Deleter<ChafaCanvas, chafa_canvas_unref>>;
using SymbolMap = std::unique_ptr<ChafaSymbolMap, Deleter<ChafaSymbolMap, chafa_symbol_map_unref>>;
using TermInfo = std::unique_ptr<ChafaTermInfo, Deleter<ChafaTermInfo, chafa_term_info_unref>>;

// Chafa's sequences for any terminal: the drawing method has been chosen
// already, so the environment's guess is not wanted here.
ChafaTermInfo* Sequences() {
    static TermInfo info(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
    return info.get();
}

// Chafa 1.12 reads 3-byte pixels wrongly when a row's length is not a
// multiple of 4 bytes (the picture comes out sheared), so it is given 4-byte
// pixels.
std::vector<uint8_t> Rgba(const Image& img) {
    std::vector<uint8_t> out(size_t(img.width) * size_t(img.height) * 4, 255);
    for (size_t i = 0, j = 0; i < img.rgb.size(); i += 3, j += 4) {
        out[j] = img.rgb[i];
        out[j + 1] = img.rgb[i + 1];
        out[j + 2] = img.rgb[i + 2];
    }
    return out;
}

void Draw(ChafaCanvas* canvas, const Image& img) {
    std::vector<uint8_t> rgba = Rgba(img);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), img.width,
                                 img.height, img.width * 4);
}

std::string MoveTo(int col, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// A kitty graphics image of 24-bit pixels, zlib-compressed, placed at the
// cursor over cols x rows cells; it does not move the cursor (C=1) and asks
// for no answer (q=2). Chafa sends 32-bit pixels uncompressed, four to ten
// times the bytes.
std::string KittyImage(const Image& img, int cols, int rows) {
    uLongf packedSize = compressBound(uLong(img.rgb.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, img.rgb.data(), uLong(img.rgb.size()), 1) != Z_OK)
        return "";
    gchar* b64 = g_base64_encode(packed.data(), packedSize);
    std::string_view data(b64);
    std::string out = "\x1b_Ga=T,f=24,o=z,q=2,C=1,s=" + std::to_string(img.width) +
                      ",v=" + std::to_string(img.height) + ",c=" + std::to_string(cols) +
                      ",r=" + std::to_string(rows);
    // At most 4096 bytes of data in each piece; m=1 on all but the last.
    constexpr size_t kPiece = 4096;
    size_t at = 0;
    do {
        size_t n = std::min(kPiece, data.size() - at);
        bool more = at + n < data.size();
        if (at == 0)
            out += more ? ",m=1;" : ";";
        else
            out += more ? "\x1b_Gm=1;" : "\x1b_Gm=0;";
        out += data.substr(at, n);
        out += "\x1b\\";
        at += n;
    } while (at < data.size());
    g_free(b64);
    return out;
}

// The Linux console's SGR: 90-97 there also turn intensity on, and 30-37
// leave it on, so each foreground says its intensity itself (1 bright, 22
// dark); 100-107 are its 40-47 (it has no bright background).
std::string ConsoleColours(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t at = 0;
    for (;;) {
        size_t csi = text.find("\x1b[", at);
        if (csi == std::string_view::npos) break;
        size_t end = text.find_first_not_of("0123456789;", csi + 2);
        if (end == std::string_view::npos) break;
        out.append(text, at, csi + 2 - at);
        at = end + 1;
        if (text[end] != 'm') {
            out.append(text, csi + 2, at - csi - 2);
            continue;
        }
        std::string_view params = text.substr(csi + 2, end - csi - 2);
        bool first = true;
        for (size_t p = 0; p <= params.size();) {
            size_t semi = params.find(';', p);
            if (semi == std::string_view::npos) semi = params.size();
            std::string_view n = params.substr(p, semi - p);
            int v = n.size() <= 3 && !n.empty() ? std::atoi(std::string(n).c_str()) : -1;
            std::string put(n);
            if (v >= 30 && v <= 37)
                put = "22;" + put;
            else if (v >= 90 && v <= 97)
                put = "1;" + std::to_string(v - 60);
            else if (v >= 100 && v <= 107)
                put = std::to_string(v - 60);
            if (!first) out += ';';
            out += put;
            first = false;
            p = semi + 1;
        }
        out += 'm';
    }
    out.append(text, at, std::string_view::npos);
    return out;
}

// Sixel or blocks through Chafa.
std::string ChafaDrawing(const Image& screen, const Layout& l, Method method, Colours colours,
                         bool oneByteCells, bool linuxConsole) {
    Config config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), l.cols, l.rows);
    SymbolMap symbols(chafa_symbol_map_new());
    if (method == Method::Sixel) {
        chafa_canvas_config_set_pixel_mode(config.get(), CHAFA_PIXEL_MODE_SIXELS);
        chafa_canvas_config_set_cell_geometry(config.get(), l.cellWidth, l.cellHeight);
        // The indexed modes band visibly in sixel.
        chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
    } else {
        // Half blocks are UTF-8; a terminal that shows one byte a cell gets
        // the colours as spaces. The Linux console's font has of the blocks
        // only the half and full ones and the shades (its others show as
        // replacement squares), and it shows 16 foregrounds on 8
        // backgrounds.
        if (oneByteCells) {
            chafa_symbol_map_add_by_tags(symbols.get(), CHAFA_SYMBOL_TAG_SPACE);
        } else if (linuxConsole) {
            chafa_symbol_map_add_by_tags(symbols.get(), CHAFA_SYMBOL_TAG_SPACE);
            for (gunichar c : {0x2580, 0x2584, 0x2588})
                chafa_symbol_map_add_by_range(symbols.get(), c, c);
            chafa_symbol_map_add_by_range(symbols.get(), 0x2591, 0x2593);
        } else {
            chafa_symbol_map_add_by_tags(
                symbols.get(), ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        }
        chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
        chafa_canvas_config_set_canvas_mode(
            config.get(), colours == Colours::Truecolor    ? CHAFA_CANVAS_MODE_TRUECOLOR
                          : colours == Colours::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                          : linuxConsole                   ? CHAFA_CANVAS_MODE_INDEXED_16_8
                                                           : CHAFA_CANVAS_MODE_INDEXED_16);
        // With a palette, colours are matched in RGB without dithering
        // (Chafa's own choice): measured against the pictures (PSNR and SSIM,
        // bench_picture) that comes closest at 256 and at 16 colours, and in
        // the fewest bytes; matching as the eye sees them (DIN99d) keeps a
        // night sky's blues from going grey but is farther off as a whole,
        // and an ordered pattern or diffusion costs up to half as many bytes
        // again for less. The Linux console (16 foregrounds on 8
        // backgrounds, the shades for the steps between) keeps matching as
        // the eye sees and the ordered pattern: it was not measured so.
        if (linuxConsole && colours == Colours::Indexed16) {
            chafa_canvas_config_set_color_space(config.get(), CHAFA_COLOR_SPACE_DIN99D);
            chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_ORDERED);
        }
    }
    Canvas canvas(chafa_canvas_new(config.get()));
    if (method == Method::Sixel) {
        // The 4:3 area to the pixel inside whole cells, so Chafa has nothing
        // left to scale.
        Draw(canvas.get(), ScaleForPixels(screen, l));
    } else {
        Draw(canvas.get(), screen);
    }
    GString* printed = chafa_canvas_print(canvas.get(), Sequences());
    std::string text(printed->str, printed->len);
    g_string_free(printed, TRUE);
    return linuxConsole && colours == Colours::Indexed16 ? ConsoleColours(text) : text;
}

// The VGA screen around the picture is black. In 24-bit colour it is drawn
// as black itself, not as the palette's black, which many terminals show as
// a dark grey or navy. Every cell is written: an erase fills with the
// terminal's own background where it does not erase in the current colour
// (GNU screen, whose terminal has no bce). The cells of skip (blocks, which
// write every cell of their own) are left to the picture.
std::string Surround(const TerminalSize& term, Colours colours, const Layout* skip) {
    std::string out = colours == Colours::Truecolor ? "\x1b[48;2;0;0;0m" : "\x1b[40m";
    const int cols = std::max(1, term.cols);
    for (int row = 0; row < std::max(1, term.rows); ++row) {
        bool beside = skip && row >= skip->row && row < skip->row + skip->rows;
        if (!beside) {
            out += MoveTo(0, row);
            out.append(size_t(cols), ' ');
            continue;
        }
        if (skip->col > 0) {
            out += MoveTo(0, row);
            out.append(size_t(skip->col), ' ');
        }
        int right = skip->col + skip->cols;
        if (right < cols) {
            out += MoveTo(right, row);
            out.append(size_t(cols - right), ' ');
        }
    }
    return out;
}

} // namespace

std::string Render(const Image& screen, const TerminalSize& term, Method method, Colours colours,
                   Layout* layoutOut, bool oneByteCells, bool linuxConsole, bool plain) {
    Layout l = ComputeLayout(term, method);
    if (layoutOut) *layoutOut = l;
    std::string out = "\x1b[?2026h\x1b[m";
    out += Surround(Bounded(term), colours, method == Method::Blocks ? &l : nullptr);
    if (method == Method::Kitty) {
        out += MoveTo(l.col, l.row);
        out += KittyImage(ScaleForPixels(screen, l), l.cols, l.rows);
    } else if (method == Method::Sixel) {
        out += MoveTo(l.col, l.row);
        out += ChafaDrawing(screen, l, method, colours, oneByteCells, linuxConsole);
    } else {
        // Chafa ends each row but the last with a line feed; the next row
        // starts at the picture's column instead (CR, CUD and a move right,
        // shorter than placing it), so the picture can stand away from the
        // left edge, and a terminal smaller than it said never scrolls (CUD
        // stops at the bottom, where LF would scroll). Plain output places
        // each row.
        std::string text = ChafaDrawing(screen, l, method, colours, oneByteCells, linuxConsole);
        out += MoveTo(l.col, l.row);
        const std::string nextRow =
            "\r\x1b[B" + (l.col > 0 ? "\x1b[" + std::to_string(l.col) + "C" : std::string());
        size_t start = 0;
        int row = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (start > 0) out += plain ? MoveTo(l.col, l.row + row) : nextRow;
            ++row;
            out.append(text, start, end - start);
            start = end + 1;
        }
    }
    // The hidden cursor waits at the top-left, as the reader leaves it:
    // xterm and st, shrunk with the cursor below their new height, scroll
    // the alternate screen and the shell's lines away.
    out += "\x1b[H\x1b[m\x1b[?2026l";
    return out;
}

} // namespace viewer
