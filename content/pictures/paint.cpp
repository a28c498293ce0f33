// The paint box: colour arithmetic, palettes, colour reduction, noise, the
// font's drawing and the GIF writer.
#include "content/pictures/paint.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pictures {

// The weight is not clamped here, so t outside 0..1 runs past either end; Blend clamps its alpha
// before calling.
Rgb Mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}

Rgb Hex(uint32_t v) {
    return {float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
            float(v & 0xFF) / 255.0f};
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The edges may come in falling order, which turns the step round: Smooth(6, 0, d) is 1 at d = 0
// and 0 from d = 6 on. They must differ, as their gap is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

namespace {
uint8_t Six(float v) {
    return uint8_t(std::lround(Clamp01(v) * 63.0f));
}
// Repeats the top two bits at the bottom so that the full range is reached: 63 becomes 252 | 3 =
// 255, where a plain shift would stop at 252.
uint8_t Widen(uint8_t six) {
    return uint8_t((six << 2) | (six >> 4));
}
} // namespace

Dac ToDac(Rgb c) {
    return {Widen(Six(c.r)), Widen(Six(c.g)), Widen(Six(c.b))};
}

Rgb FromDac(Dac d) {
    return {float(d.r) / 255.0f, float(d.g) / 255.0f, float(d.b) / 255.0f};
}

Picture MakePicture(int width, int height, int colours) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width) * size_t(height), 0);
    p.palette.assign(size_t(colours), Dac{});
    return p;
}

// Both ends are filled, and at least two stops are needed. With three stops over entries 0..4,
// entry 3 gets t = 3/4 * 2 = 1.5, halfway between stops 1 and 2.
void Ramp(Picture& p, int first, int last, const std::vector<Rgb>& stops) {
    int n = last - first;
    for (int i = 0; i <= n; ++i) {
        float t = n == 0 ? 0.0f : float(i) / float(n) * float(stops.size() - 1);
        // At the last entry t equals the last stop's index; holding k one lower keeps k + 1 in
        // range and gives a weight of 1.
        size_t k = std::min(size_t(t), stops.size() - 2);
        p.palette[size_t(first + i)] = ToDac(Mix(stops[k], stops[k + 1], t - float(k)));
    }
}

namespace {

// Distance as the eye judges it well enough: green counts most, blue least
// but not so little that skies band.
float Distance(Rgb a, Rgb b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Nearest palette entries, remembered at 6 bits a channel: dithering asks
// for the same few colours over and over.
class NearestCache {
  public:
    // One slot for each 18-bit key, with -1 for not yet looked up. The palette is copied, so it
    // must be complete before the cache is built.
    explicit NearestCache(const std::vector<Dac>& palette) : cache_(1u << 18, -1) {
        for (Dac d : palette)
            colours_.push_back(FromDac(d));
    }
    int operator()(Rgb c) {
        unsigned key = unsigned(Six(c.r)) << 12 | unsigned(Six(c.g)) << 6 | unsigned(Six(c.b));
        int& slot = cache_[key];
        if (slot < 0) {
            // Searches with the rounded colour rather than c itself, so a slot's answer does not
            // depend on which colour asked first.
            Rgb q = FromDac({Widen(Six(c.r)), Widen(Six(c.g)), Widen(Six(c.b))});
            slot = Best(q);
        }
        return slot;
    }
    Rgb Colour(int i) const { return colours_[size_t(i)]; }

  private:
    // The strict comparison gives ties to the lower index, so among duplicate entries the first is
    // used.
    int Best(Rgb c) const {
        int best = 0;
        float bestd = 1e9f;
        for (size_t i = 0; i < colours_.size(); ++i) {
            float d = Distance(c, colours_[i]);
            if (d < bestd) {
                bestd = d;
                best = int(i);
            }
        }
        return best;
    }
    std::vector<Rgb> colours_;
    std::vector<int> cache_;
};

// Limits what dithering aims for, so error cannot pile up where the palette has no close colour,
// yet leaves some room beyond 0..1 for error to be carried.
Rgb Clamped(Rgb c) {
    return {std::clamp(c.r, -0.2f, 1.2f), std::clamp(c.g, -0.2f, 1.2f),
            std::clamp(c.b, -0.2f, 1.2f)};
}

// Median cut over a histogram of 5 bits a channel.
struct Bin {
    int key;
    // r, g and b are sums over the bin's pixels. Channel divides them by count, so empty bins must
    // be dropped first.
    double count, r, g, b;
};

float Channel(const Bin& b, int axis) {
    double v = axis == 0 ? b.r : axis == 1 ? b.g : b.b;
    return float(v / b.count);
}

// A group of bins that will become one palette entry. Count, axis and range are stored results, so
// Measure has to run again whenever bins changes.
struct Box {
    std::vector<Bin> bins;
    double count = 0;
    int axis = 0;
    float range = 0;
    void Measure() {
        count = 0;
        float lo[3] = {1, 1, 1}, hi[3] = {0, 0, 0};
        for (const Bin& b : bins) {
            count += b.count;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], Channel(b, a));
                hi[a] = std::max(hi[a], Channel(b, a));
            }
        }
        range = 0;
        for (int a = 0; a < 3; ++a)
            if (hi[a] - lo[a] > range) {
                range = hi[a] - lo[a];
                axis = a;
            }
    }
    // The root keeps large flat areas from taking all the splits: 10000 pixels over a range of 0.1
    // score 10, but 400 pixels over 0.6 score 12 and go first. A single bin cannot be split and
    // scores -1.
    float Score() const { return bins.size() < 2 ? -1.0f : float(std::sqrt(count)) * range; }
};

std::vector<Dac> MedianCut(const Canvas& c, int colours) {
    std::vector<Bin> hist(1u << 15);
    for (size_t i = 0; i < hist.size(); ++i)
        hist[i] = {int(i), 0, 0, 0, 0};
    for (Rgb p : c.pixels) {
        auto five = [](float v) { return unsigned(std::lround(Clamp01(v) * 31.0f)); };
        Bin& b = hist[five(p.r) << 10 | five(p.g) << 5 | five(p.b)];
        b.count += 1;
        // Sums the colours themselves, not the 5-bit keys, so the averages are finer than the
        // histogram's grid.
        b.r += Clamp01(p.r);
        b.g += Clamp01(p.g);
        b.b += Clamp01(p.b);
    }
    std::vector<Box> boxes(1);
    for (const Bin& b : hist)
        if (b.count > 0) boxes[0].bins.push_back(b);
    boxes[0].Measure();
    while (int(boxes.size()) < colours) {
        size_t pick = 0;
        for (size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i].Score() > boxes[pick].Score()) pick = i;
        // A negative best score means that each box is down to one bin; the palette entries left
        // over stay black.
        if (boxes[pick].Score() < 0) break;
        Box& box = boxes[pick];
        int axis = box.axis;
        // Ties are settled by key, so the order, and with it the palette, is fully determined.
        std::sort(box.bins.begin(), box.bins.end(), [axis](const Bin& a, const Bin& b) {
            float ca = Channel(a, axis), cb = Channel(b, axis);
            return ca != cb ? ca < cb : a.key < b.key;
        });
        double half = box.count / 2, run = 0;
        size_t cut = 1;
        // Cuts where half the pixels are passed, while leaving at least one bin on each side.
        // Counts 5, 1, 1, 1 cut after the first bin; counts 1, 1, 1, 5 run to the limit and leave
        // the last bin alone.
        for (; cut < box.bins.size() - 1; ++cut) {
            run += box.bins[cut - 1].count;
            if (run >= half) break;
        }
        Box other;
        other.bins.assign(box.bins.begin() + long(cut), box.bins.end());
        box.bins.resize(cut);
        box.Measure();
        other.Measure();
        // Comes last because growing the vector may move the boxes and leave the reference box
        // dangling.
        boxes.push_back(std::move(other));
    }
    std::vector<Dac> palette(size_t(colours), Dac{});
    for (size_t i = 0; i < boxes.size(); ++i) {
        double r = 0, g = 0, b = 0;
        for (const Bin& bin : boxes[i].bins) {
            r += bin.r;
            g += bin.g;
            b += bin.b;
        }
        double n = boxes[i].count;
        palette[i] = ToDac({float(r / n), float(g / n), float(b / n)});
    }
    // Darkest first, as a painter's palette would be laid out.
    std::stable_sort(palette.begin(), palette.begin() + long(boxes.size()), [](Dac a, Dac b) {
        return a.r * 2 + a.g * 4 + a.b < b.r * 2 + b.g * 4 + b.b;
    });
    // Only the entries made from boxes were sorted, so unused black ones remain at the end.
    return palette;
}

} // namespace

// Measures against the exact colour without a cache, so near a boundary it can differ from
// NearestCache, which rounds first.
int Nearest(const std::vector<Dac>& palette, Rgb c) {
    int best = 0;
    float bestd = 1e9f;
    for (size_t i = 0; i < palette.size(); ++i) {
        float d = Distance(c, FromDac(palette[i]));
        if (d < bestd) {
            bestd = d;
            best = int(i);
        }
    }
    return best;
}

// Drops points off the canvas, which At does not check, so text and star rays may run over the
// edge.
void Canvas::Blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Rgb& p = At(x, y);
    p = Mix(p, c, Clamp01(alpha));
}

// The picture must match the canvas in size and already have its palette, of at most 256 entries,
// since indices are stored in a byte.
void DiffuseDither(const Canvas& c, Picture& p) {
    NearestCache nearest(p.palette);
    // A spare cell at each end, hence k = x + 1, lets the edge pixels spread error sideways
    // without bounds checks; what lands there is dropped.
    std::vector<Rgb> row(size_t(c.width) + 2), next(size_t(c.width) + 2);
    for (int y = 0; y < c.height; ++y) {
        // After the swap this buffer still holds errors already used on the row above.
        std::fill(next.begin(), next.end(), Rgb{});
        bool ltr = y % 2 == 0; // serpentine, so the error does not drift one way
        for (int i = 0; i < c.width; ++i) {
            int x = ltr ? i : c.width - 1 - i;
            int dir = ltr ? 1 : -1;
            size_t k = size_t(x) + 1;
            Rgb want = Clamped(c.At(x, y) + row[k]);
            int idx = nearest(want);
            p.At(x, y) = uint8_t(idx);
            Rgb err = want - nearest.Colour(idx);
            // Four shares adding up to 16/16 go to pixels not yet visited, mirrored by dir: an
            // error of 0.16 gives 0.07 ahead and 0.03, 0.05 and 0.01 below.
            row[k + size_t(dir)] = row[k + size_t(dir)] + err * (7.0f / 16);
            next[k - size_t(dir)] = next[k - size_t(dir)] + err * (3.0f / 16);
            next[k] = next[k] + err * (5.0f / 16);
            next[k + size_t(dir)] = next[k + size_t(dir)] + err * (1.0f / 16);
        }
        std::swap(row, next);
    }
}

Picture OrderedDither(const Canvas& c, const std::vector<uint32_t>& palette, float spread) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Picture p = MakePicture(c.width, c.height, int(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i)
        p.palette[i] = ToDac(Hex(palette[i]));
    NearestCache nearest(p.palette);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Centres the thresholds on zero, from -0.46875 to 0.46875, so average brightness
            // holds. With a spread of 0.14 a channel shifts by at most about 0.066.
            float t = (float(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
            Rgb want = c.At(x, y) + Rgb{t, t, t} * spread;
            p.At(x, y) = uint8_t(nearest(want));
        }
    return p;
}

Picture Quantise(const Canvas& c, int colours) {
    Picture p = MakePicture(c.width, c.height, colours);
    // The palette must be in place before dithering, which reads it from p.
    p.palette = MedianCut(c, colours);
    DiffuseDither(c, p);
    return p;
}

// A state of zero would stay zero for good, so the state must start nonzero.
uint32_t Rng::Next() {
    // xorshift64*: small, fast and the same everywhere.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return uint32_t((state * 0x2545F4914F6CDD1Dull) >> 32);
}

float Rng::Unit() {
    // 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return float(Next() >> 8) / float(1u << 24);
}
float Rng::Range(float lo, float hi) {
    return lo + (hi - lo) * Unit();
}
int Rng::Below(int n) {
    return int(Next() % uint32_t(n));
}

namespace {
// Hashes a grid point with wrapping unsigned arithmetic, so negative coordinates work too, and the
// same point and seed give the same value.
float Lattice(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}
// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without a crease.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
} // namespace

float Noise(float x, float y, uint32_t seed) {
    // Floor rather than truncation keeps negative positions in the right cell: -0.3 falls in cell
    // -1 at fraction 0.7.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = Fade(x - fx), ty = Fade(y - fy);
    float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners, multiplied out; with tx = ty = 1 everything cancels but
    // d.
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

float Fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(x, y, seed + uint32_t(i) * 101u) * amp;
        total += amp;
        // A scale just off 2 and a shift keep the octaves' grids from lining up.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 9.7f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights, 0.9375 for four octaves, keeps the result in 0..1. At least
    // one octave is needed.
    return sum / total;
}

namespace {
// Does no clipping, so plot must. Scaling applies to the advance as well: the third letter's
// column 3 at sx = 2 starts at x + (12 + 3) * 2 = x + 30.
template <typename Plot>
void EachTextPixel(int x, int y, const std::string& text, int sx, int sy, Plot plot) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (GlyphPixel(text[i], col, row))
                    for (int dy = 0; dy < sy; ++dy)
                        for (int dx = 0; dx < sx; ++dx)
                            plot(x + (int(i) * 6 + col) * sx + dx, y + row * sy + dy);
}
} // namespace

void DrawText(Canvas& c, int x, int y, const std::string& text, int sx, int sy, Rgb colour) {
    EachTextPixel(x, y, text, sx, sy, [&](int px, int py) { c.Blend(px, py, colour, 1); });
}

void DrawText(Picture& p, int x, int y, const std::string& text, int sx, int sy, uint8_t index) {
    EachTextPixel(x, y, text, sx, sy, [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < p.width && py < p.height) p.At(px, py) = index;
    });
}

void Sign(Canvas& c, int x, int y, const std::string& text, Rgb colour) {
    // The shadow goes first so that the letters cover it where they overlap.
    DrawText(c, x + 1, y + 1, text, 1, 1, colour * 0.15f);
    DrawText(c, x, y, text, 1, 1, colour);
}

void Sign(Picture& p, int x, int y, const std::string& text, uint8_t colour, uint8_t shadow) {
    DrawText(p, x + 1, y + 1, text, 1, 1, shadow);
    DrawText(p, x, y, text, 1, 1, colour);
}

bool WriteGif(const Picture& p, const std::string& path, std::string& error) {
    // Written beside the target and renamed, so a failed run leaves no
    // half picture that a later build would take as made.
    std::string part = path + ".part";
    // giflib would create the file readable by its owner alone.
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error = "cannot create " + part + ": " + std::strerror(errno);
        return false;
    }
    int err = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &err);
    if (!gif) {
        close(fd);
        std::remove(part.c_str());
        error = "cannot write " + part + ": " + GifErrorString(err);
        return false;
    }
    // False selects GIF87a. It has to be set before the screen descriptor, which writes the
    // header.
    EGifSetGifVersion(gif, false);
    std::vector<GifColorType> colours;
    for (Dac d : p.palette)
        colours.push_back({d.r, d.g, d.b});
    // giflib builds a map only for power-of-two sizes, such as 16 and 256.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    bool ok = map && EGifPutScreenDesc(gif, p.width, p.height, 6, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr) == GIF_OK;
    // giflib takes a writable line, while p is const, so each row is copied.
    std::vector<GifPixelType> line(size_t(p.width));
    for (int y = 0; ok && y < p.height; ++y) {
        std::copy_n(p.pixels.begin() + long(y) * p.width, p.width, line.begin());
        ok = EGifPutLine(gif, line.data(), p.width) == GIF_OK;
    }
    // Read before closing, which frees gif.
    if (!ok) error = std::string("cannot write ") + part + ": " + GifErrorString(gif->Error);
    GifFreeMapObject(map);
    // Runs after a failure too, as it also closes the file descriptor; testing ok keeps the first
    // error message.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        error = "cannot finish " + part + ": " + GifErrorString(err);
        ok = false;
    }
    // Only a fully written and closed file takes the target's name.
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + part + " to " + path;
        ok = false;
    }
    if (!ok) std::remove(part.c_str());
    return ok;
}

} // namespace pictures
