// The seahorse valley of the Mandelbrot set: escape time with the smooth
// count, laid on a cycling 255-colour palette and dithered between
// neighbouring entries so the bands melt.
#include "content/pictures/gallery.h"

#include <cmath>

namespace pictures {

Picture SeahorseValley() {
    const int w = 640, h = 480, limit = 900;
    Picture p = MakePicture(w, h, 256);
    // Entry 0 is the set itself; 1..255 cycle through ink, sky, foam, gold.
    p.palette[0] = ToDac(Hex(0x000000));
    Ramp(p, 1, 64, {Hex(0x02032C), Hex(0x0A2A80), Hex(0x2C6CCB)});
    Ramp(p, 64, 128, {Hex(0x2C6CCB), Hex(0x8CD0F0), Hex(0xF4FCFF)});
    Ramp(p, 128, 192, {Hex(0xF4FCFF), Hex(0xFFD860), Hex(0xE88A00)});
    Ramp(p, 192, 255, {Hex(0xE88A00), Hex(0x6A1A08), Hex(0x02032C)});

    const double cx = -0.743643887, cy = 0.131825904, span = 0.0062;
    static const float kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double cr = cx + (double(x) - w / 2.0) * span / w;
            double ci = cy - (double(y) - h / 2.0) * span / w;
            double zr = 0, zi = 0;
            int n = 0;
            while (n < limit && zr * zr + zi * zi < 256.0) {
                double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
                ++n;
            }
            if (n == limit) continue;
            double mod = std::sqrt(zr * zr + zi * zi);
            double smooth = n + 1 - std::log2(std::log2(mod));
            double pos = std::sqrt(smooth) * 24.0 + (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            p.At(x, y) = uint8_t(1 + int(pos) % 255);
        }
    Sign(p, w - 56, h - 14, "jink/rue", uint8_t(Nearest(p.palette, Hex(0xFFFFFF))), 0);
    return p;
}

} // namespace pictures
