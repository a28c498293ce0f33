// Green hills with yellow gorse in flower, a tarn in the valley: a voxel
// landscape (a height map and a colour map, cast column by column from the
// front to the back) under a cloudy sky, drawn for 320x200's tall pixels.
#include "content/pictures/gallery.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// The map reaches 256 cells to the left of the world's origin as well, so
// the far edge of the view never runs off it.
const int kMapW = 1024, kMapH = 512, kLeft = 256, kW = 320, kH = 200;
const float kWater = 0;

struct Land {
    std::vector<float> height;
    std::vector<Rgb> colour;
    size_t Cell(int x, int y) const {
        return size_t(std::clamp(y, 0, kMapH - 1)) * kMapW +
               size_t(std::clamp(x + kLeft, 0, kMapW - 1));
    }
    float H(int x, int y) const { return height[Cell(x, y)]; }
    const Rgb& C(int x, int y) const { return colour[Cell(x, y)]; }
};

Land MakeLand() {
    Land l;
    l.height.resize(size_t(kMapW) * kMapH);
    l.colour.resize(size_t(kMapW) * kMapH);
    for (int y = 0; y < kMapH; ++y)
        for (int x = -kLeft; x < kMapW - kLeft; ++x) {
            float n = Fbm(float(x) / 150.0f, float(y) / 150.0f, 7, 71);
            float h = (n - 0.3f) * 150;
            l.height[l.Cell(x, y)] = std::max(h, kWater);
        }
    for (int y = 0; y < kMapH; ++y)
        for (int x = -kLeft; x < kMapW - kLeft; ++x) {
            float h = l.H(x, y);
            float slope = l.H(x - 1, y) - l.H(x + 1, y) + 0.5f * (l.H(x, y - 1) - l.H(x, y + 1));
            float light = Clamp01(0.62f + slope * 0.16f);
            Rgb c;
            if (h <= kWater) {
                c = Mix(Hex(0x3060A0), Hex(0x7AA8D0), Noise(float(x) / 3, float(y) / 9, 3) * 0.5f);
            } else {
                float meadow = Fbm(float(x) / 20.0f, float(y) / 20.0f, 3, 9);
                c = Mix(Hex(0x1E5A16), Hex(0x5E9A2E), meadow);
                c = Mix(c, Hex(0x5A4A3A),
                        Smooth(0.8f, 2.0f, std::fabs(slope)) * 0.6f); // bare earth on steep ground
                float bush = Fbm(float(x) / 4.0f, float(y) / 4.0f, 3, 17);
                if (bush > 0.64f && h < 90) {
                    float bloom = Noise(float(x) * 0.9f, float(y) * 0.9f, 5);
                    c = Mix(Hex(0x3A5A12), Mix(Hex(0xE8C020), Hex(0xFFF070), bloom),
                            Smooth(0.64f, 0.68f, bush));
                    l.height[l.Cell(x, y)] += 1.2f * Smooth(0.64f, 0.72f, bush);
                }
                c = c * (0.5f + light * 0.6f);
            }
            l.colour[l.Cell(x, y)] = c;
        }
    return l;
}

Rgb SkyAt(int x, int y, int horizon) {
    float t = Clamp01(float(y) / float(horizon + 10));
    Rgb c = Mix(Hex(0x2A60B8), Hex(0xD0E4F0), t * t);
    float cloud = Fbm(float(x) / 60.0f, float(y) / 14.0f, 5, 33);
    float lit = Fbm(float(x) / 60.0f, float(y - 2) / 14.0f, 5, 33);
    float cover = Smooth(0.5f, 0.7f, cloud) * (1 - t * 0.6f);
    Rgb white = Mix(Hex(0xFFFFFF), Hex(0x98A8C0), Clamp01((cloud - lit) * 8 + 0.3f));
    return Mix(c, white, cover);
}

} // namespace

Picture GorseHills() {
    Land land = MakeLand();
    Canvas canvas(kW, kH);
    const int horizon = 62;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            canvas.At(x, y) = SkyAt(x, y, horizon);
    const Rgb fog = Hex(0xC8DCEC);
    const float camX = 190, camY = 0, camH = land.H(190, 0) + 20;
    const float focal = 160.0f / std::tan(0.5f * 62.0f * 3.14159265f / 180.0f);
    for (int x = 0; x < kW; ++x) {
        float dx = (float(x) - 160.0f) / focal;
        int lowest = kH; // rows below this one are drawn
        for (float z = 2; z < 480 && lowest > 0; z += 0.25f + z * 0.006f) {
            float wx = camX + dx * z, wy = camY + z;
            int ix = int(std::floor(wx)), iy = int(std::floor(wy));
            float fx = wx - float(ix), fy = wy - float(iy);
            float h = (land.H(ix, iy) * (1 - fx) + land.H(ix + 1, iy) * fx) * (1 - fy) +
                      (land.H(ix, iy + 1) * (1 - fx) + land.H(ix + 1, iy + 1) * fx) * fy;
            // Tall pixels: a unit up the screen is 1.2 units across.
            int top = int(float(horizon) + (camH - h) / z * focal / 1.2f);
            if (top >= lowest) continue;
            Rgb c = Mix(Mix(land.C(ix, iy), land.C(ix + 1, iy), fx),
                        Mix(land.C(ix, iy + 1), land.C(ix + 1, iy + 1), fx), fy);
            c = Mix(c, fog, Smooth(90, 480, z) * 0.85f);
            for (int y = std::max(top, 0); y < lowest; ++y)
                canvas.At(x, y) = c;
            lowest = std::max(top, 0);
        }
    }
    Sign(canvas, kW - 32, kH - 10, "gorse", Hex(0xFFF070));
    return Quantise(canvas, 256);
}

} // namespace pictures
