#include "viewer/layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace viewer {

namespace {

// The largest w x h, in units of the given pixel sizes, whose physical shape
// is 4:3 and that fits in availW x availH units.
void Fit43(int availW, int availH, int unitW, int unitH, int& w, int& h) {
    // Physical size: w * unitW by h * unitH; 3 * w * unitW == 4 * h * unitH.
    if (long(availW) * unitW * 3 >= long(availH) * unitH * 4) {
        // The area is at least as wide as 4:3, so the height is the limit and the width follows,
        // rounded to nearest. For 80x24 cells of 10x20 pixels, 2400 is compared with 1920, giving
        // h = 24 and w = 1935 / 30 = 64.
        h = availH;
        w = int((long(h) * unitH * 4 + long(unitW) * 3 / 2) / (long(unitW) * 3));
    } else {
        w = availW;
        h = int((long(w) * unitW * 3 + long(unitH) * 2) / (long(unitH) * 4));
    }
    // Rounding can give 0 in a very narrow area: one column by 24 rows of 10x20 cells yields h =
    // 70 / 80 = 0, which is raised to 1 here.
    w = std::clamp(w, 1, std::max(1, availW));
    h = std::clamp(h, 1, std::max(1, availH));
}

} // namespace

TerminalSize Bounded(const TerminalSize& claimed) {
    TerminalSize t = claimed;
    t.cols = std::min(t.cols, kMaxCols);
    t.rows = std::min(t.rows, kMaxRows);
    if (t.cellWidth > kMaxCellWidth || t.cellHeight > kMaxCellHeight)
        t.cellWidth = t.cellHeight = 0;
    return t;
}

Layout ComputeLayout(const TerminalSize& claimed, Method method) {
    const TerminalSize term = Bounded(claimed);
    Layout l;
    int cols = std::max(1, term.cols), rows = std::max(1, term.rows);
    bool known = term.cellWidth > 0 && term.cellHeight > 0;
    l.cellWidth = known ? term.cellWidth : kDefaultCellWidth;
    l.cellHeight = known ? term.cellHeight : kDefaultCellHeight;
    if (method == Method::Blocks) {
        Fit43(std::min(cols, kMaxBlockCols), std::min(rows, kMaxBlockRows), l.cellWidth,
              l.cellHeight, l.cols, l.rows);
    } else {
        int usable = std::max(1, rows - 1);
        int availW = cols * l.cellWidth, availH = usable * l.cellHeight;
        // Whole cells within the terminal's largest image, and ours.
        int maxW =
            term.maxImageWidth > 0 ? std::min(term.maxImageWidth, kMaxImageWidth) : kMaxImageWidth;
        int maxH = term.maxImageHeight > 0 ? std::min(term.maxImageHeight, kMaxImageHeight)
                                           : kMaxImageHeight;
        availW = std::min(availW, std::max(1, maxW / l.cellWidth) * l.cellWidth);
        availH = std::min(availH, std::max(1, maxH / l.cellHeight) * l.cellHeight);
        Fit43(availW, availH, 1, 1, l.pictureWidth, l.pictureHeight);
        l.rows = (l.pictureHeight + l.cellHeight - 1) / l.cellHeight;
        l.imageHeight = l.rows * l.cellHeight;
        if (method == Method::Sixel && l.imageHeight >= 6) {
            l.imageHeight -= l.imageHeight % 6;
            if (l.pictureHeight > l.imageHeight) {
                l.pictureHeight = l.imageHeight;
                l.pictureWidth = std::max(1, (l.pictureHeight * 4 + 1) / 3);
            }
        }
        l.cols = (l.pictureWidth + l.cellWidth - 1) / l.cellWidth;
        l.imageWidth = l.cols * l.cellWidth;
        l.pictureX = (l.imageWidth - l.pictureWidth) / 2;
        l.pictureY = (l.imageHeight - l.pictureHeight) / 2;
        rows = usable;
    }
    l.col = (cols - l.cols) / 2;
    l.row = (rows - l.rows) / 2;
    return l;
}

Mode ModeForPicture(const Image& picture) {
    const Mode* best = nullptr;
    for (const Mode& m : KnownModes()) {
        if (m.colours != 256 || m.width < picture.width || m.height < picture.height) continue;
        // The smallest area wins; the strict comparison keeps the earlier of two modes with equal
        // areas.
        if (!best || long(m.width) * m.height < long(best->width) * best->height) best = &m;
    }
    if (best) return *best;
    // Larger than every mode: a 4:3 screen of square pixels that holds it,
    // so it keeps its own shape.
    int w = std::max(picture.width, (picture.height * 4 + 2) / 3);
    // For a 2000x1000 picture w stays 2000 and h becomes 6003 / 4 = 1500. A picture taller than
    // 4:3 has its width raised by the line above instead.
    int h = std::max(picture.height, (w * 3 + 3) / 4);
    return Mode{w, h, 256};
}

Image PlaceOnScreen(const Image& picture, const Mode& mode) {
    if (picture.width == mode.width && picture.height == mode.height) return picture;
    Image screen;
    screen.width = mode.width;
    screen.height = mode.height;
    screen.rgb.assign(size_t(mode.width) * size_t(mode.height) * 3, 0);
    // Scale by num/den, the same on both axes, never enlarging.
    long num = 1, den = 1;
    // Cross-multiplying compares the two shapes without fractions and finds the axis that limits
    // the scale. An 800x300 picture on 320x200 is limited by width: num/den = 320/800, so it
    // becomes 320x120 with y0 = 40. The other axis then fits too, which keeps x0 and y0 from going
    // negative.
    if (long(picture.width) * mode.height >= long(picture.height) * mode.width) {
        if (picture.width > mode.width) num = mode.width, den = picture.width;
    } else if (picture.height > mode.height) {
        num = mode.height, den = picture.height;
    }
    int w = std::max(1, int(picture.width * num / den));
    int h = std::max(1, int(picture.height * num / den));
    int x0 = (mode.width - w) / 2, y0 = (mode.height - h) / 2;
    for (int y = 0; y < h; ++y) {
        // Takes the one source row under the target row's centre, so no new colours are mixed in.
        // At 320/800, row 0 reads source row 400 / 320 = 1; unscaled, den / 2 is 0 and sy equals
        // y.
        int sy = int((long(y) * den + den / 2) / num);
        sy = std::min(sy, picture.height - 1);
        for (int x = 0; x < w; ++x) {
            int sx = std::min(int((long(x) * den + den / 2) / num), picture.width - 1);
            const uint8_t* s = &picture.rgb[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 3];
            uint8_t* d = &screen.rgb[(size_t(y0 + y) * size_t(mode.width) + size_t(x0 + x)) * 3];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    }
    return screen;
}

namespace {

// For each target index along one axis, the source pixels it covers and how
// much of each: the target pixel spans source / target source pixels, so in
// units of 1 / target each source pixel is target wide and the weights of
// one target pixel add up to source.
struct Span {
    int first = 0;
    std::vector<uint32_t> weights;
};
std::vector<Span> Spans(int source, int target) {
    std::vector<Span> spans(size_t(std::max(0, target)));
    for (int i = 0; i < target; ++i) {
        long from = long(i) * source, to = long(i + 1) * source;
        Span& s = spans[size_t(i)];
        s.first = int(from / target);
        for (long j = s.first; j < source && j * target < to; ++j) {
            long overlap = std::min(to, (j + 1) * target) - std::max(from, j * target);
            if (overlap > 0) s.weights.push_back(uint32_t(overlap));
        }
    }
    return spans;
}

} // namespace

Image ScaleForPixels(const Image& screen, const Layout& layout) {
    Image out;
    out.width = layout.imageWidth;
    out.height = layout.imageHeight;
    out.rgb.assign(size_t(out.width) * size_t(out.height) * 3, 0);
    if (screen.width <= 0 || screen.height <= 0) return out;
    std::vector<Span> xs = Spans(screen.width, layout.pictureWidth);
    std::vector<Span> ys = Spans(screen.height, layout.pictureHeight);
    // Each target pixel is the mean of the source area under it, a source
    // pixel it covers in part weighed by that part: shrinking averages,
    // enlarging keeps each source pixel whole but blends where a target
    // pixel straddles two (the picture keeps its place to the subpixel).
    const uint64_t total = uint64_t(screen.width) * uint64_t(screen.height);
    for (int y = 0; y < layout.pictureHeight; ++y) {
        uint8_t* d =
            &out.rgb[(size_t(layout.pictureY + y) * size_t(out.width) + size_t(layout.pictureX)) *
                     3];
        const Span& sy = ys[size_t(y)];
        for (int x = 0; x < layout.pictureWidth; ++x, d += 3) {
            const Span& sx = xs[size_t(x)];
            uint64_t sum[3] = {0, 0, 0};
            for (size_t v = 0; v < sy.weights.size(); ++v) {
                const uint8_t* s = &screen.rgb[(size_t(sy.first + int(v)) * size_t(screen.width) +
                                                size_t(sx.first)) *
                                               3];
                for (size_t u = 0; u < sx.weights.size(); ++u, s += 3) {
                    uint64_t w = uint64_t(sy.weights[v]) * sx.weights[u];
                    sum[0] += w * s[0], sum[1] += w * s[1], sum[2] += w * s[2];
                }
            }
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t((sum[c] + total / 2) / total);
        }
    }
    return out;
}

} // namespace viewer
