/*
 * Encodes a one-image GIF in memory with giflib from a recipe: sizes, palette and a function that
 * gives the palette index of a pixel. Plasma fills in such a recipe with a computed pattern, Make
 * turns a recipe into bytes, and WriteFile puts bytes on disk. giflib writes as it is called, so
 * Make's calls follow the order of the blocks in a GIF.
 */
#include "tests/viewer/gif_maker.h"

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace gifmaker {

namespace {

// giflib's output callback: UserData is the vector given to EGifOpen, and returning n reports that
// every byte was taken.
int Append(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

std::vector<uint8_t> Make(const Recipe& recipe) {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, Append, &err);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    // A GIF colour table holds a power of two of entries: 5 colours give 3 bits and 8 entries, the
    // last three black.
    int bits = 1;
    while ((1 << bits) < int(recipe.palette.size()))
        ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < recipe.palette.size(); ++i)
        colours[i] = {recipe.palette[i].r, recipe.palette[i].g, recipe.palette[i].b};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    int sw = recipe.screenWidth ? recipe.screenWidth : recipe.width;
    int sh = recipe.screenHeight ? recipe.screenHeight : recipe.height;
    EGifSetGifVersion(gif, recipe.transparent >= 0);
    EGifPutScreenDesc(gif, sw, sh, bits, 0, map);
    if (recipe.transparent >= 0) {
        // The transparent index travels in a graphics control extension, which must stand before
        // the image it applies to.
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = recipe.transparent;
        GifByteType ext[4];
        size_t len = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
    }
    EGifPutImageDesc(gif, recipe.left, recipe.top, recipe.width, recipe.height, recipe.interlace,
                     nullptr);
    std::vector<GifPixelType> line(size_t(recipe.width));
    auto putRow = [&](int y) {
        for (int x = 0; x < recipe.width; ++x)
            line[size_t(x)] = GifPixelType(recipe.pixel(x, y));
        EGifPutLine(gif, line.data(), recipe.width);
    };
    if (recipe.interlace) {
        // EGifPutLine stores rows in the order given, so interlacing is done here: height 10 goes
        // out as 0 8, 4, 2 6, 1 3 5 7 9.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < recipe.height; y += step[pass])
                putRow(y);
    } else {
        for (int y = 0; y < recipe.height; ++y)
            putRow(y);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

Recipe Plasma(int width, int height, int colours) {
    Recipe s;
    s.width = width;
    s.height = height;
    s.palette.clear();
    for (int i = 0; i < colours; ++i) {
        double t = double(i) / colours * 2 * M_PI;
        s.palette.push_back({uint8_t(127 + 127 * std::sin(t)),
                             uint8_t(127 + 127 * std::sin(t + 2.1)),
                             uint8_t(127 + 127 * std::sin(t + 4.2))});
    }
    s.palette.back() = {255, 255, 255};
    s.pixel = [=](int x, int y) {
        double u = double(x) / width * 8, v = double(y) / height * 6;
        double p =
            std::sin(u) + std::sin(v * 1.3 + u * 0.5) + std::sin(std::hypot(u - 4, v - 3) * 2);
        // The three sines sum to -3 to 3, scaled to 0 to colours; the remainder wraps the very
        // top, so with 16 colours p = 0 gives 8 and p = 3 gives 0.
        int i = int((p + 3) / 6 * colours) % colours;
        // A white frame and a grid of single pixels, to judge the shape.
        if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return colours - 1;
        if (x % 40 == 20 && y % 40 == 20) return colours - 1;
        return i < 0 ? 0 : i;
    };
    return s;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // catches a failed flush.
    return std::fclose(f) == 0 && ok;
}

} // namespace gifmaker
