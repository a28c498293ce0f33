// Time, bytes and faithfulness of a picture shown: the viewer MRV2.DAT
// against the chafa command, on the same file, in the same pseudo-terminal
// size (100x40 cells of 10x20 pixels), in each way of drawing and colour
// depth.
//
//   bench_picture [runs] [picture...]   (default 10 runs; MRV3.DAT, a
//                                        640x480 picture, and MRV7.DAT, a
//                                        320x200 one, of the magazine)
//
// This program is the terminal: it answers the viewer's device attributes
// query as a terminal with sixel (xterm in vt340 mode), with kitty graphics,
// or with neither, and reads all output. The viewer's picture is shown when
// its drawing's synchronized update ends; a key then ends it. chafa is done
// when it exits. Time is the median of the runs, from the start of the
// process, so both pay for starting up and reading the file.
//
// chafa is told the cells the viewer's 4:3 area covers (--size, with
// --stretch, so that a 320x200 picture, whose pixels are tall, takes the
// 4:3 shape its screen had), and the same symbols and colours. Each output
// is turned back into pixels (sixel and kitty images decoded; blocks drawn
// as cells of 10x20 pixels in xterm's palette), the picture's area of it
// brought to the picture's own size by the mean of the pixels each covers,
// and compared with the picture: PSNR over R, G and B, and SSIM on luma
// (8x8 windows every 4 pixels). chafa sends kitty images as 32-bit pixels
// uncompressed; "as z" gives the bytes of the same pixels sent as the viewer
// sends its own (24-bit, zlib level 1, base64). The viewer's bytes are
// everything it wrote up to the end of its drawing, its questions to the
// terminal too; "around": those of them that paint the black around the
// picture (chafa paints none). With MRV_BENCH_PICTURES=folder the outputs
// turned back into pixels are kept there; MRV_BENCH_CHAFA adds options to
// chafa's (to try its settings).
#include "tests/viewer/answering_pty.h"
#include "viewer/layout.h"
#include "viewer/picture.h"

#include <glib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using viewer::Image;

constexpr int kCols = 100, kRows = 40, kCellW = 10, kCellH = 20;
constexpr answering::Size kSize{kCols, kRows, kCellW, kCellH};

struct Profile {
    const char* name;
    answering::Answers answers;
    viewer::Method method;
    std::vector<std::pair<std::string, std::string>> env; // the viewer's
    std::vector<std::string> chafa;
};

struct Run {
    double ms = -1;
    size_t bytes = 0, zBytes = 0, around = 0;
    double psnr = -1, ssim = -1;
};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// --- Output back into pixels ---------------------------------------------

Image Blank(int w, int h) {
    Image img;
    img.width = std::max(0, w);
    img.height = std::max(0, h);
    img.rgb.assign(size_t(img.width) * size_t(img.height) * 3, 0);
    return img;
}

// The first sixel image: its palette (#n;2;r;g;b in percent), the colour
// chosen (#n), repeats (!n), carriage return ($) and the next band (-).
Image DecodeSixel(const std::string& out) {
    // The image, not a query: ESC P, numbers and semicolons, q.
    size_t q = std::string::npos;
    for (size_t at = out.find("\x1bP"); at != std::string::npos; at = out.find("\x1bP", at + 1)) {
        size_t i = at + 2;
        while (i < out.size() &&
               (std::isdigit(static_cast<unsigned char>(out[i])) || out[i] == ';'))
            ++i;
        if (i < out.size() && out[i] == 'q') {
            q = i;
            break;
        }
    }
    if (q == std::string::npos) return {};
    size_t end = out.find("\x1b\\", q);
    if (end == std::string::npos) return {};
    int w = 0, h = 0;
    size_t raster = out.find('"', q);
    if (raster < end) std::sscanf(out.c_str() + raster, "\"%*d;%*d;%d;%d", &w, &h);
    Image img = Blank(w, h);
    std::vector<std::array<uint8_t, 3>> palette(256, {0, 0, 0});
    int colour = 0, x = 0, band = 0;
    auto number = [&](size_t& i) {
        int n = 0;
        while (i < end && out[i] >= '0' && out[i] <= '9')
            n = n * 10 + (out[i++] - '0');
        return n;
    };
    auto put = [&](int bits, int count) {
        for (int k = 0; k < count; ++k, ++x)
            for (int b = 0; b < 6; ++b)
                if (bits >> b & 1) {
                    int y = band * 6 + b;
                    if (x < w && y < h)
                        std::memcpy(&img.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3],
                                    palette[size_t(colour)].data(), 3);
                }
    };
    for (size_t i = q + 1; i < end;) {
        char c = out[i];
        if (c == '"') {
            ++i;
            for (int k = 0; k < 4; ++k) {
                number(i);
                if (i < end && out[i] == ';') ++i;
            }
        } else if (c == '#') {
            ++i;
            int n = number(i) & 255;
            if (i < end && out[i] == ';') {
                int v[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4 && i < end && out[i] == ';'; ++k) {
                    ++i;
                    v[k] = number(i);
                }
                if (v[0] == 2)
                    for (int k = 0; k < 3; ++k)
                        palette[size_t(n)][size_t(k)] = uint8_t((v[k + 1] * 255 + 50) / 100);
            }
            colour = n;
        } else if (c == '!') {
            ++i;
            int count = number(i);
            if (i < end) put(out[i++] - 63, count);
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else if (c >= 63 && c <= 126) {
            put(c - 63, 1), ++i;
        } else {
            ++i;
        }
    }
    return img;
}

// The first kitty image transmitted (a=T): 24- or 32-bit pixels, perhaps
// zlib-compressed, in pieces of base64.
Image DecodeKitty(const std::string& out) {
    std::string data, keys;
    bool first = true;
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
        if (end == std::string::npos) break;
        if (semi == std::string::npos || semi > end) semi = end; // keys only
        std::string k = out.substr(at + 3, semi - at - 3);
        if (first) {
            if (k.find("a=T") == std::string::npos) continue;
            keys = k;
            first = false;
        }
        if (semi < end) data += out.substr(semi + 1, end - semi - 1);
        if (k.find("m=1") == std::string::npos) break;
    }
    if (first) return {};
    auto key = [&](const char* name) {
        size_t p = ("," + keys).find("," + std::string(name) + "=");
        return p == std::string::npos ? 0 : std::atoi(keys.c_str() + p + std::strlen(name) + 1);
    };
    int w = key("s"), h = key("v"), f = key("f");
    bool z = keys.find("o=z") != std::string::npos;
    gsize n = 0;
    guchar* raw = g_base64_decode(data.c_str(), &n);
    std::vector<uint8_t> pixels(raw, raw + n);
    g_free(raw);
    int bpp = f == 24 ? 3 : 4;
    if (z) {
        uLongf size = uLongf(size_t(w) * size_t(h) * size_t(bpp));
        std::vector<uint8_t> unpacked(size);
        if (uncompress(unpacked.data(), &size, pixels.data(), uLong(pixels.size())) != Z_OK)
            return {};
        pixels = std::move(unpacked);
    }
    Image img = Blank(w, h);
    for (size_t i = 0; i < size_t(w) * size_t(h) && (i + 1) * size_t(bpp) <= pixels.size(); ++i)
        std::memcpy(&img.rgb[i * 3], &pixels[i * size_t(bpp)], 3);
    return img;
}

// xterm's 256 colours: its 16, the 6x6x6 cube, the grey ramp.
std::array<uint8_t, 3> Xterm256(int n) {
    static const uint8_t base[16][3] = {
        {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
        {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    if (n < 16) return {base[n][0], base[n][1], base[n][2]};
    if (n < 232) {
        n -= 16;
        auto level = [](int v) { return uint8_t(v ? 55 + 40 * v : 0); };
        return {level(n / 36), level(n / 6 % 6), level(n % 6)};
    }
    uint8_t v = uint8_t(8 + 10 * (n - 232));
    return {v, v, v};
}

// How much of a block glyph's cell shows its foreground at (x, y) of a
// cell of kCellW x kCellH (0 to 1): the half, eighth and quadrant blocks,
// the shades as their share.
double Cover(uint32_t g, int x, int y) {
    double fx = (x + 0.5) / kCellW, fy = (y + 0.5) / kCellH;
    bool left = fx < 0.5, top = fy < 0.5;
    auto quad = [&](bool ul, bool ur, bool ll, bool lr) {
        return double(top ? (left ? ul : ur) : (left ? ll : lr));
    };
    if (g >= 0x2581 && g <= 0x2588) return double(fy >= 1 - (g - 0x2580) / 8.0);
    if (g >= 0x2589 && g <= 0x258F) return double(fx < (0x2590 - g) / 8.0);
    switch (g) {
    case 0x2580:
        return double(top);
    case 0x2590:
        return double(!left);
    case 0x2591:
        return 0.25;
    case 0x2592:
        return 0.5;
    case 0x2593:
        return 0.75;
    case 0x2594:
        return double(fy < 1 / 8.0);
    case 0x2595:
        return double(fx >= 7 / 8.0);
    case 0x2596:
        return quad(0, 0, 1, 0);
    case 0x2597:
        return quad(0, 0, 0, 1);
    case 0x2598:
        return quad(1, 0, 0, 0);
    case 0x2599:
        return quad(1, 0, 1, 1);
    case 0x259A:
        return quad(1, 0, 0, 1);
    case 0x259B:
        return quad(1, 1, 1, 0);
    case 0x259C:
        return quad(1, 1, 0, 1);
    case 0x259D:
        return quad(0, 1, 0, 0);
    case 0x259E:
        return quad(0, 1, 1, 0);
    case 0x259F:
        return quad(0, 1, 1, 1);
    default:
        return 0; // a space, or anything else
    }
}

// Cells written as colour blocks: CUP, CUU, CUD, CUF, CUB, CHA, VPA, SGR
// (16, 256 and 24-bit colours), CR, LF, REP, ECH and EL, UTF-8 glyphs; the
// cells turned into pixels.
Image DecodeBlocks(const std::string& out, int cols, int rows) {
    struct Cell {
        uint32_t g = ' ';
        std::array<uint8_t, 3> fg{229, 229, 229}, bg{0, 0, 0};
    };
    std::vector<Cell> cells(size_t(cols) * size_t(rows));
    std::array<uint8_t, 3> fg{229, 229, 229}, bg{0, 0, 0};
    int x = 0, y = 0;
    uint32_t last = ' ';
    auto put = [&](uint32_t g) {
        if (x >= cols) x = 0, ++y; // autowrap
        if (y < rows && y >= 0) cells[size_t(y * cols + x)] = Cell{g, fg, bg};
        ++x;
        last = g;
    };
    for (size_t i = 0; i < out.size();) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
            size_t j = i + 2;
            while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e))
                ++j;
            if (j >= out.size()) break;
            std::string params = out.substr(i + 2, j - i - 2);
            char final = out[j];
            i = j + 1;
            if (!params.empty() && (params[0] == '?' || params[0] == '>')) continue;
            std::vector<int> p;
            for (size_t s = 0; s <= params.size();) {
                size_t e = params.find_first_of(";:", s);
                if (e == std::string::npos) e = params.size();
                p.push_back(std::atoi(params.substr(s, e - s).c_str()));
                s = e + 1;
            }
            int n = p.empty() || p[0] == 0 ? 1 : p[0];
            if (final == 'H') {
                y = (p.size() > 0 && p[0] ? p[0] : 1) - 1;
                x = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
            } else if (final == 'A' || final == 'B') {
                y = std::clamp(y + (final == 'B' ? n : -n), 0, rows - 1);
            } else if (final == 'C' || final == 'D') {
                x = std::clamp(x + (final == 'C' ? n : -n), 0, cols - 1);
            } else if (final == 'G') {
                x = std::clamp(n - 1, 0, cols - 1);
            } else if (final == 'd') {
                y = std::clamp(n - 1, 0, rows - 1);
            } else if (final == 'b') {
                for (int k = 0; k < n; ++k)
                    put(last);
            } else if (final == 'X' || final == 'K') {
                int to = final == 'K' ? cols : std::min(cols, x + n);
                for (int k = x; k < to && y < rows; ++k)
                    cells[size_t(y * cols + k)] = Cell{' ', fg, bg};
            } else if (final == 'm') {
                for (size_t k = 0; k < p.size(); ++k) {
                    int v = p[k];
                    if (v == 0) {
                        fg = {229, 229, 229}, bg = {0, 0, 0};
                    } else if ((v == 38 || v == 48) && k + 1 < p.size()) {
                        auto& to = v == 38 ? fg : bg;
                        if (p[k + 1] == 5 && k + 2 < p.size()) {
                            to = Xterm256(p[k + 2] & 255);
                            k += 2;
                        } else if (p[k + 1] == 2 && k + 4 < p.size()) {
                            to = {uint8_t(p[k + 2]), uint8_t(p[k + 3]), uint8_t(p[k + 4])};
                            k += 4;
                        }
                    } else if (v >= 30 && v <= 37) {
                        fg = Xterm256(v - 30);
                    } else if (v >= 40 && v <= 47) {
                        bg = Xterm256(v - 40);
                    } else if (v >= 90 && v <= 97) {
                        fg = Xterm256(v - 90 + 8);
                    } else if (v >= 100 && v <= 107) {
                        bg = Xterm256(v - 100 + 8);
                    } else if (v == 39) {
                        fg = {229, 229, 229};
                    } else if (v == 49) {
                        bg = {0, 0, 0};
                    }
                }
            }
            continue;
        }
        if (c == 0x1b) {
            // Another escape (a string, a charset): passed over to its end.
            size_t st = out.find("\x1b\\", i + 1);
            i = out[i + 1] == 'P' || out[i + 1] == '_' || out[i + 1] == ']'
                    ? (st == std::string::npos ? out.size() : st + 2)
                    : i + 2;
            continue;
        }
        if (c == '\r') {
            x = 0, ++i;
            continue;
        }
        if (c == '\n') {
            ++y, ++i;
            continue;
        }
        if (c < 0x20) {
            ++i;
            continue;
        }
        uint32_t g = c;
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (len > 1) {
            g = c & (0x7F >> len);
            for (int k = 1; k < len && i + size_t(k) < out.size(); ++k)
                g = g << 6 | (static_cast<unsigned char>(out[i + size_t(k)]) & 0x3F);
        }
        i += size_t(len);
        put(g);
    }
    Image img = Blank(cols * kCellW, rows * kCellH);
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            const Cell& cell = cells[size_t(cy * cols + cx)];
            for (int py = 0; py < kCellH; ++py)
                for (int px = 0; px < kCellW; ++px) {
                    double a = Cover(cell.g, px, py);
                    uint8_t* d = &img.rgb[(size_t(cy * kCellH + py) * size_t(img.width) +
                                           size_t(cx * kCellW + px)) *
                                          3];
                    for (int k = 0; k < 3; ++k)
                        d[k] = uint8_t(
                            std::lround(a * cell.fg[size_t(k)] + (1 - a) * cell.bg[size_t(k)]));
                }
        }
    return img;
}

// --- Comparison ---------------------------------------------------------

Image Crop(const Image& img, int x, int y, int w, int h) {
    Image out = Blank(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (x + c < img.width && y + r < img.height)
                std::memcpy(&out.rgb[(size_t(r) * size_t(w) + size_t(c)) * 3],
                            &img.rgb[(size_t(y + r) * size_t(img.width) + size_t(x + c)) * 3], 3);
    return out;
}

// Each target pixel the mean of the source area it covers, parts of pixels
// weighed by their share (a box filter, separable).
Image Resample(const Image& src, int w, int h) {
    auto weights = [](int from, int to) {
        std::vector<std::vector<std::pair<int, double>>> wts(static_cast<size_t>(to));
        double scale = double(from) / to;
        for (int t = 0; t < to; ++t) {
            double a = t * scale, b = (t + 1) * scale;
            for (int s = int(a); s < from && s < b; ++s) {
                double part = std::min(b, s + 1.0) - std::max(a, double(s));
                if (part > 0) wts[size_t(t)].push_back({s, part / scale});
            }
        }
        return wts;
    };
    auto wx = weights(src.width, w), wy = weights(src.height, h);
    std::vector<double> rows(size_t(src.height) * size_t(w) * 3, 0);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < w; ++x)
            for (auto [s, wt] : wx[size_t(x)])
                for (int k = 0; k < 3; ++k)
                    rows[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)] +=
                        wt * src.rgb[(size_t(y) * size_t(src.width) + size_t(s)) * 3 + size_t(k)];
    Image out = Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                for (auto [s, wt] : wy[size_t(y)])
                    v += wt * rows[(size_t(s) * size_t(w) + size_t(x)) * 3 + size_t(k)];
                out.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)] =
                    uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
    return out;
}

double Psnr(const Image& a, const Image& b) {
    double se = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        double d = double(a.rgb[i]) - double(b.rgb[i]);
        se += d * d;
    }
    double mse = se / double(a.rgb.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

double Ssim(const Image& a, const Image& b) {
    auto luma = [](const Image& img) {
        std::vector<double> y(size_t(img.width) * size_t(img.height));
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = 0.299 * img.rgb[i * 3] + 0.587 * img.rgb[i * 3 + 1] + 0.114 * img.rgb[i * 3 + 2];
        return y;
    };
    std::vector<double> ya = luma(a), yb = luma(b);
    const double c1 = 6.5025, c2 = 58.5225; // (0.01 * 255)^2, (0.03 * 255)^2
    double sum = 0;
    int windows = 0;
    for (int y = 0; y + 8 <= a.height; y += 4)
        for (int x = 0; x + 8 <= a.width; x += 4) {
            double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    size_t i = size_t(y + v) * size_t(a.width) + size_t(x + u);
                    ma += ya[i], mb += yb[i];
                }
            ma /= 64, mb /= 64;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    size_t i = size_t(y + v) * size_t(a.width) + size_t(x + u);
                    double da = ya[i] - ma, db = yb[i] - mb;
                    va += da * da, vb += db * db, cov += da * db;
                }
            va /= 63, vb /= 63, cov /= 63;
            sum +=
                (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    return windows ? sum / windows : -1;
}

// The picture's area of an output, as pixels; viewerOutput: the viewer's
// (its 4:3 area placed by its layout), else chafa's (drawn from the top
// left corner over the same cells).
Image Shown(const std::string& out, const Profile& p, const viewer::Layout& l, bool viewerOutput) {
    if (p.method == viewer::Method::Blocks) {
        Image all = DecodeBlocks(out, kCols, kRows);
        int col = viewerOutput ? l.col : 0, row = viewerOutput ? l.row : 0;
        return Crop(all, col * kCellW, row * kCellH, l.cols * kCellW, l.rows * kCellH);
    }
    Image img = p.method == viewer::Method::Sixel ? DecodeSixel(out) : DecodeKitty(out);
    if (!viewerOutput) return img;
    return Crop(img, l.pictureX, l.pictureY, l.pictureWidth, l.pictureHeight);
}

// Each output turned back into pixels, as PPM, to look at.
void Keep(const Image& img, const std::string& name) {
    const char* dir = std::getenv("MRV_BENCH_PICTURES");
    if (!dir || !*dir) return;
    std::string file = std::string(dir) + "/";
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    FILE* f = std::fopen((file + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", img.width, img.height);
    std::fwrite(img.rgb.data(), 1, img.rgb.size(), f);
    std::fclose(f);
}

void Judge(Run& r, const Image& shown, const Image& picture, const std::string& name) {
    if (shown.width <= 0 || shown.height <= 0) return;
    Image back = Resample(shown, picture.width, picture.height);
    Keep(back, name);
    r.psnr = Psnr(back, picture);
    r.ssim = Ssim(back, picture);
}

// The bytes of an image sent as the viewer sends kitty images.
size_t KittyZBytes(const Image& img) {
    uLongf size = compressBound(uLong(img.rgb.size()));
    std::vector<Bytef> packed(size);
    if (compress2(packed.data(), &size, img.rgb.data(), uLong(img.rgb.size()), 1) != Z_OK) return 0;
    size_t b64 = (size + 2) / 3 * 4;
    // The keys and each piece's escapes, as the viewer writes them.
    return 60 + b64 + (b64 + 4095) / 4096 * 12;
}

std::string ModeName(const Image& picture) {
    return std::to_string(picture.width) + "x" + std::to_string(picture.height) + "x256";
}

Run Viewer(const Profile& p, const std::string& path, const Image& picture,
           const viewer::Layout& l) {
    Run r;
    auto start = Clock::now();
    answering::Pty pty({MRV_VIEWER_PATH, "-SUPPRESS", "-Q", "-M", ModeName(picture), path},
                       p.answers, kSize, p.env);
    if (!pty.ok() || !pty.ReadUntil(answering::DrawingDone, std::chrono::seconds(10))) return r;
    r.ms = MsSince(start);
    r.bytes = answering::DrawingEnd(pty.output());
    // The black around the picture: the drawing up to the picture's place.
    size_t begin = pty.output().find("\x1b[?2026h");
    size_t place = pty.output().rfind(
        "\x1b[" + std::to_string(l.row + 1) + ";" + std::to_string(l.col + 1) + "H", r.bytes);
    if (begin != std::string::npos && place != std::string::npos && place > begin)
        r.around = place - begin;
    Judge(r, Shown(pty.output().substr(0, r.bytes), p, l, true), picture,
          "mrv " + std::string(p.name) + " " + std::to_string(picture.width));
    pty.Write("q");
    pty.Finish(std::chrono::seconds(5));
    return r;
}

Run Chafa(const Profile& p, const std::string& path, const Image& picture,
          const viewer::Layout& l) {
    Run r;
    std::vector<std::string> argv = {"/usr/bin/chafa"};
    argv.insert(argv.end(), p.chafa.begin(), p.chafa.end());
    for (std::string a : {"--size", "--stretch", "--animate"}) {
        argv.push_back(a);
        if (a == "--size") argv.push_back(std::to_string(l.cols) + "x" + std::to_string(l.rows));
        if (a == "--animate") argv.push_back("off");
    }
    if (const char* more = std::getenv("MRV_BENCH_CHAFA"))
        for (const char* a = more; *a;) {
            const char* e = std::strchr(a, ' ');
            size_t n = e ? size_t(e - a) : std::strlen(a);
            if (n) argv.emplace_back(a, n);
            a += n + (e ? 1 : 0);
        }
    argv.push_back(path);
    auto start = Clock::now();
    answering::Pty pty(argv, p.answers, kSize);
    if (!pty.ok() || pty.Finish(std::chrono::seconds(10)).how == testterm::ExitStatus::How::Running)
        return r;
    r.ms = MsSince(start);
    r.bytes = pty.output().size();
    Image shown = Shown(pty.output(), p, l, false);
    if (p.method == viewer::Method::Kitty) r.zBytes = KittyZBytes(shown);
    Judge(r, shown, picture, "chafa " + std::string(p.name) + " " + std::to_string(picture.width));
    return r;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<std::string> pictures;
    for (int i = 2; i < argc; ++i)
        pictures.push_back(argv[i]);
    if (pictures.empty())
        pictures = {std::string(MRV_MAGAZINE_DIR) + "/MRV3.DAT",
                    std::string(MRV_MAGAZINE_DIR) + "/MRV7.DAT"};
    if (access("/usr/bin/chafa", X_OK) != 0) {
        std::fprintf(stderr, "the chafa command is missing (Debian package chafa)\n");
        return 1;
    }
    using viewer::Method;
    const std::vector<std::pair<std::string, std::string>> c256 = {{"COLORTERM", ""}},
                                                           c16 = {{"TERM", "xterm"},
                                                                  {"COLORTERM", ""}};
    const std::vector<std::string> blocks = {"-f", "symbols", "--symbols", "block+space"};
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    const Profile profiles[] = {
        {"sixel", answering::kXtermSixel, Method::Sixel, {}, {"-f", "sixels"}},
        {"kitty", answering::kKitty, Method::Kitty, {}, {"-f", "kitty"}},
        {"blocks, 24-bit", answering::kXterm, Method::Blocks, {}, with(blocks, {"-c", "full"})},
        {"blocks, 256", answering::kXterm, Method::Blocks, c256, with(blocks, {"-c", "240"})},
        {"blocks, 16", answering::kXterm, Method::Blocks, c16, with(blocks, {"-c", "16"})},
    };
    for (const std::string& path : pictures) {
        Image picture;
        std::string error;
        if (!viewer::LoadPicture(path, picture, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("\n%s (%dx%d), %dx%d cells of %dx%d pixels, median of %d runs\n", path.c_str(),
                    picture.width, picture.height, kCols, kRows, kCellW, kCellH, runs);
        std::printf("%-15s | %8s %8s %7s %6s %5s | %8s %8s %8s %6s %5s\n", "", "MRV2 ms", "bytes",
                    "around", "PSNR", "SSIM", "chafa ms", "bytes", "as z", "PSNR", "SSIM");
        for (const Profile& p : profiles) {
            viewer::TerminalSize term{kCols, kRows, kCellW, kCellH};
            viewer::Layout l = viewer::ComputeLayout(term, p.method);
            std::vector<Run> mine, theirs;
            for (int i = 0; i < runs; ++i) {
                mine.push_back(Viewer(p, path, picture, l));
                theirs.push_back(Chafa(p, path, picture, l));
            }
            Run m = Median(mine), t = Median(theirs);
            std::string z = t.zBytes ? std::to_string(t.zBytes) : "-";
            std::printf("%-15s | %8.1f %8zu %7zu %6.2f %5.3f | %8.1f %8zu %8s %6.2f %5.3f\n",
                        p.name, m.ms, m.bytes, m.around, m.psnr, m.ssim, t.ms, t.bytes, z.c_str(),
                        t.psnr, t.ssim);
        }
    }
    return 0;
}
