#include "viewer/draw.h"

#include <chafa.h>

#include <memory>
#include <vector>

namespace viewer {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Config = std::unique_ptr<ChafaCanvasConfig, Deleter<ChafaCanvasConfig, chafa_canvas_config_unref>>;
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

} // namespace

std::string Render(const Image& screen, const TerminalSize& term, Method method, Colours colours,
                   Layout* layoutOut) {
    bool pixels = method != Method::Blocks;
    Layout l = ComputeLayout(term, method);
    if (layoutOut) *layoutOut = l;

    Config config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), l.cols, l.rows);
    SymbolMap symbols(chafa_symbol_map_new());
    if (pixels) {
        chafa_canvas_config_set_pixel_mode(config.get(), method == Method::Sixel
                                                             ? CHAFA_PIXEL_MODE_SIXELS
                                                             : CHAFA_PIXEL_MODE_KITTY);
        chafa_canvas_config_set_cell_geometry(config.get(), l.cellWidth, l.cellHeight);
        // The indexed modes band visibly in sixel.
        chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
    } else {
        chafa_symbol_map_add_by_tags(symbols.get(), ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK |
                                                                    CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
        chafa_canvas_config_set_canvas_mode(config.get(),
                                            colours == Colours::Truecolor  ? CHAFA_CANVAS_MODE_TRUECOLOR
                                            : colours == Colours::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                             : CHAFA_CANVAS_MODE_INDEXED_16);
        if (colours != Colours::Truecolor)
            chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_ORDERED);
    }
    Canvas canvas(chafa_canvas_new(config.get()));

    std::string out = "\x1b[?2026h\x1b[m\x1b[40m\x1b[H\x1b[2J";
    if (pixels) {
        // The 4:3 area to the pixel inside whole cells, so Chafa has nothing
        // left to scale.
        Draw(canvas.get(), ScaleForPixels(screen, l));
    } else {
        Draw(canvas.get(), screen);
    }
    GString* printed = chafa_canvas_print(canvas.get(), Sequences());
    std::string_view text(printed->str, printed->len);
    if (pixels) {
        out += MoveTo(l.col, l.row);
        out += text;
    } else {
        // Chafa ends each row but the last with a line feed; each row is
        // placed instead, so the picture can stand away from the left edge.
        int row = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            out += MoveTo(l.col, l.row + row++);
            out += text.substr(start, end - start);
            start = end + 1;
        }
    }
    g_string_free(printed, TRUE);
    out += "\x1b[m\x1b[?2026l";
    return out;
}

} // namespace viewer
