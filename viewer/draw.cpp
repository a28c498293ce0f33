#include "viewer/draw.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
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

// Sixel or blocks through Chafa.
std::string ChafaDrawing(const Image& screen, const Layout& l, Method method, Colours colours,
                         bool oneByteCells) {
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
        // the colours as spaces.
        chafa_symbol_map_add_by_tags(
            symbols.get(),
            ChafaSymbolTags(oneByteCells ? CHAFA_SYMBOL_TAG_SPACE
                                         : CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
        chafa_canvas_config_set_canvas_mode(
            config.get(), colours == Colours::Truecolor    ? CHAFA_CANVAS_MODE_TRUECOLOR
                          : colours == Colours::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                           : CHAFA_CANVAS_MODE_INDEXED_16);
        // With a palette, colours are matched in RGB without dithering
        // (Chafa's own choice): measured against the pictures (PSNR and SSIM,
        // bench_picture) that comes closest at 256 and at 16 colours, and in
        // the fewest bytes; matching as the eye sees them (DIN99d) keeps a
        // night sky's blues from going grey but is farther off as a whole,
        // and an ordered pattern or diffusion costs up to half as many bytes
        // again for less.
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
    return text;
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
                   Layout* layoutOut, bool oneByteCells) {
    Layout l = ComputeLayout(term, method);
    if (layoutOut) *layoutOut = l;
    std::string out = "\x1b[?2026h\x1b[m";
    out += Surround(Bounded(term), colours, method == Method::Blocks ? &l : nullptr);
    if (method == Method::Kitty) {
        out += MoveTo(l.col, l.row);
        out += KittyImage(ScaleForPixels(screen, l), l.cols, l.rows);
    } else if (method == Method::Sixel) {
        out += MoveTo(l.col, l.row);
        out += ChafaDrawing(screen, l, method, colours, oneByteCells);
    } else {
        // Chafa ends each row but the last with a line feed; the next row
        // starts at the picture's column instead (CR, CUD and a move right,
        // shorter than placing it), so the picture can stand away from the
        // left edge, and a terminal smaller than it said never scrolls (CUD
        // stops at the bottom, where LF would scroll).
        std::string text = ChafaDrawing(screen, l, method, colours, oneByteCells);
        out += MoveTo(l.col, l.row);
        const std::string nextRow =
            "\r\x1b[B" + (l.col > 0 ? "\x1b[" + std::to_string(l.col) + "C" : std::string());
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (start > 0) out += nextRow;
            out.append(text, start, end - start);
            start = end + 1;
        }
    }
    out += "\x1b[m\x1b[?2026l";
    return out;
}

} // namespace viewer
