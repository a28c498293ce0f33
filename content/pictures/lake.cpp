// A full moon over mountains and a still lake, in sixteen colours: night
// blues and violets ordered-dithered, the lake a rippled mirror of the sky
// with the moon's glitter path across it.
#include "content/pictures/gallery.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

const int kW = 640, kH = 480, kShore = 312;
const float kMoonX = 196, kMoonY = 70, kMoonR = 34;

float Ridge(float x, float scale, uint32_t seed) {
    float n = Fbm(x / scale, 0.5f, 5, seed);
    float sharp = 1 - std::fabs(2 * Fbm(x / (scale * 0.6f), 3.5f, 3, seed + 7) - 1);
    return Clamp01((n * 0.6f + sharp * 0.4f - 0.25f) * 1.8f);
}

Rgb Sky(int x, int y) {
    float t = float(y) / kShore;
    Rgb c = Mix(Hex(0x04061A), Hex(0x2A3470), Smooth(0.0f, 1.0f, t));
    c = Mix(c, Hex(0x5C4478), Smooth(0.6f, 1.0f, t) * 0.7f);
    float dx = float(x) - kMoonX, dy = float(y) - kMoonY;
    float d = std::sqrt(dx * dx + dy * dy);
    c = c + Hex(0x6070B0) * (0.55f * std::exp(-(d - kMoonR) / 70.0f) * (d > kMoonR ? 1.0f : 0.0f));
    if (d < kMoonR) {
        float mare = Fbm(dx / 14.0f + 3, dy / 14.0f, 4, 23);
        c = Mix(Hex(0xFFFFF0), Hex(0xB8B8D8), Smooth(0.5f, 0.7f, mare) * 0.8f);
    }
    return c;
}

} // namespace

Picture MoonlitLake() {
    Canvas canvas(kW, kH);
    for (int y = 0; y < kShore; ++y)
        for (int x = 0; x < kW; ++x)
            canvas.At(x, y) = Sky(x, y);
    Rng rng(61);
    for (int i = 0; i < 260; ++i) {
        int x = rng.Below(kW), y = rng.Below(kShore - 90);
        float dx = float(x) - kMoonX, dy = float(y) - kMoonY;
        if (dx * dx + dy * dy < 110 * 110) continue; // the moon outshines them
        canvas.Blend(x, y, Hex(0xFFFFF0), rng.Range(0.3f, 1.0f));
    }
    // Three ridges, each nearer one darker and less hazy.
    struct Layer {
        float base, height, scale;
        uint32_t seed;
        Rgb colour, snow;
    };
    const Layer layers[] = {
        {262, 160, 130, 3, Hex(0x40508E), Hex(0xB8B8D8)},
        {292, 95, 70, 4, Hex(0x222C50), Hex(0x6070B0)},
        {308, 34, 40, 5, Hex(0x0C1222), Hex(0x0C1222)},
    };
    for (const Layer& l : layers)
        for (int x = 0; x < kW; ++x) {
            float top = l.base - l.height * Ridge(float(x), l.scale, l.seed);
            for (int y = std::max(0, int(top)); y < kShore; ++y) {
                float below = float(y) - top;
                // Rock relief from noise, lit from the moon's side (the
                // left); snow lies in streaks on the upper slopes.
                float fx = float(x) / (l.scale * 0.25f), fy = float(y) / (l.scale * 0.1f);
                float relief = Fbm(fx, fy, 4, l.seed + 20);
                float facing = (relief - Fbm(fx + 0.1f, fy, 4, l.seed + 20)) * 2.5f;
                float high = Smooth(l.base - l.height * 0.35f, l.base - l.height * 0.75f, top);
                float snow = Smooth(0.5f, 0.62f, relief + 0.35f * high - below / (l.height * 0.6f));
                Rgb rock = l.colour * Clamp01(0.8f + facing);
                Rgb c = Mix(rock, l.snow * Clamp01(0.85f + facing * 0.6f), snow * high);
                float haze = Smooth(0, 90, below) * 0.35f;
                canvas.At(x, y) = Mix(c, Hex(0x5C4478), haze * (l.seed == 3 ? 1.0f : 0.3f));
            }
        }
    // Pines along the far shore.
    for (int i = 0; i < 70; ++i) {
        float cx = rng.Range(330, 660), hgt = rng.Range(10, 34);
        for (int y = int(kShore - hgt); y < kShore; ++y) {
            float half = (float(y) - (kShore - hgt)) / hgt * hgt * 0.22f;
            half *= 0.75f + 0.25f * std::fabs(std::sin(float(y) * 1.3f));
            for (int x = int(cx - half); x <= int(cx + half); ++x)
                if (x >= 0 && x < kW) canvas.At(x, y) = Hex(0x06081C);
        }
    }
    // The lake: the scene mirrored, rippled more towards the viewer.
    for (int y = kShore; y < kH; ++y) {
        float depth = float(y - kShore) / float(kH - kShore);
        for (int x = 0; x < kW; ++x) {
            float wave = std::sin(float(y) * 0.9f + Noise(float(x) / 40, float(y) / 4, 8) * 6) *
                         (1 + depth * 9);
            int sx = std::clamp(int(float(x) + wave), 0, kW - 1);
            int sy = std::clamp(2 * kShore - y - 1, 0, kShore - 1);
            Rgb c = canvas.At(sx, sy) * 0.62f + Hex(0x06081C) * 0.3f;
            // The glitter path under the moon widens towards the shore.
            float width = 10 + depth * 70;
            float off = std::fabs(float(x) - kMoonX) / width;
            float streak = Noise(float(x) / 7, float(y) / 1.3f, 9);
            if (off < 1 && streak > 0.55f + off * 0.3f)
                c = Mix(c, Hex(0xE8E4C8), Clamp01((streak - 0.55f) * 5) * (1 - off));
            canvas.At(x, y) = c;
        }
    }
    Sign(canvas, kW - 56, kH - 12, "Velleity", Hex(0xB8B8D8));

    return OrderedDither(canvas,
                         {0x000000, 0x06081C, 0x0E1434, 0x1A2250, 0x2A3470, 0x40508E, 0x6070B0,
                          0x8A90C8, 0x3A2E5C, 0x5C4478, 0x0C1222, 0x222C50, 0xB8B8D8, 0xE8E4C8,
                          0xFFFFF0, 0x7A6498},
                         0.1f);
}

} // namespace pictures
