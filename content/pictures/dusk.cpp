// The evening star over a country road at dusk: a graded sky with lit
// cirrus, a young moon, the first stars, and a line of telegraph poles
// walking to the horizon with their wires sagging between them.
#include "content/pictures/gallery.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

const int kW = 640, kH = 480, kHorizon = 338;

Rgb SkyAt(int x, int y) {
    float t = float(y) / kHorizon;
    std::vector<Rgb> stops = {Hex(0x06081E), Hex(0x1A1A50), Hex(0x4A3478),
                              Hex(0xA05A7A), Hex(0xE88A60), Hex(0xFFC878)};
    float s = std::pow(Clamp01(t), 1.6f) * float(stops.size() - 1);
    size_t k = std::min(size_t(s), stops.size() - 2);
    Rgb c = Mix(stops[k], stops[k + 1], s - float(k));
    // Cirrus: long thin streaks, lit rose from below the horizon.
    float streak = Fbm(float(x) / 220.0f, float(y) / 7.0f, 5, 91);
    float band = Smooth(0.35f, 0.6f, t) * (1 - Smooth(0.8f, 0.95f, t));
    float cloud = Smooth(0.52f, 0.72f, streak) * band;
    return Mix(c, Mix(Hex(0xFF9A80), Hex(0xFFD8A0), t), cloud * 0.75f);
}

// Blends a soft point of light: a core and a wide glow.
void Glow(Canvas& c, float cx, float cy, float radius, Rgb colour, float strength) {
    int r = int(radius * 4);
    for (int y = int(cy) - r; y <= int(cy) + r; ++y)
        for (int x = int(cx) - r; x <= int(cx) + r; ++x) {
            float dx = float(x) - cx, dy = float(y) - cy;
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (x >= 0 && y >= 0 && x < kW && y < kH)
                c.At(x, y) = c.At(x, y) + colour * (strength * std::exp(-d * d * 0.5f));
        }
}

// An antialiased line one pixel thick, for the wires.
void Wire(Canvas& c, float x0, float y0, float x1, float y1, float sag, float alpha) {
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
        float t = Clamp01((float(x) - x0) / std::max(1.0f, x1 - x0));
        float y = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t);
        int iy = int(std::floor(y));
        float f = y - float(iy);
        c.Blend(x, iy, Hex(0x05040A), alpha * (1 - f));
        c.Blend(x, iy + 1, Hex(0x05040A), alpha * f);
    }
}

void Block(Canvas& c, float x0, float y0, float x1, float y1, Rgb colour) {
    for (int y = int(y0); y < int(std::ceil(y1)); ++y)
        for (int x = int(x0); x < int(std::ceil(x1)); ++x) {
            float cover = Clamp01(std::min(float(x) + 1, x1) - std::max(float(x), x0));
            c.Blend(x, y, colour, cover);
        }
}

} // namespace

Picture EveningStar() {
    Canvas canvas(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            canvas.At(x, y) = SkyAt(x, std::min(y, kHorizon));

    // Stars come out where the sky is already dark.
    Rng rng(9);
    for (int i = 0; i < 420; ++i) {
        int x = rng.Below(kW), y = rng.Below(kHorizon);
        float dark = 1 - Smooth(0.1f, 0.55f, float(y) / kHorizon);
        canvas.Blend(x, y, Hex(0xFFFFFF), dark * rng.Range(0.2f, 0.9f));
    }
    // The young moon: a lit disc with a darker one laid over it.
    const float mx = 512, my = 96, mr = 20;
    Glow(canvas, mx, my, 26, Hex(0x6A5A8A), 0.35f);
    for (int y = int(my - mr - 2); y <= int(my + mr + 2); ++y)
        for (int x = int(mx - mr - 2); x <= int(mx + mr + 2); ++x) {
            float d = std::hypot(float(x) - mx, float(y) - my);
            float shadow = std::hypot(float(x) - mx - 8, float(y) - my + 5);
            float lit = Clamp01(mr + 0.5f - d) * Clamp01(shadow - mr + 0.5f);
            canvas.Blend(x, y, Hex(0xFFF4D0), lit);
        }
    // The evening star, bright enough to glint.
    const float vx = 206, vy = 168;
    Glow(canvas, vx, vy, 7, Hex(0xC8C0FF), 0.5f);
    Glow(canvas, vx, vy, 1.4f, Hex(0xFFFFFF), 1.2f);
    for (int k = 2; k < 16; ++k) {
        float a = 0.8f * (1 - float(k) / 16);
        canvas.Blend(int(vx) - k, int(vy), Hex(0xFFFFFF), a);
        canvas.Blend(int(vx) + k, int(vy), Hex(0xFFFFFF), a);
        canvas.Blend(int(vx), int(vy) - k, Hex(0xFFFFFF), a * 0.8f);
        canvas.Blend(int(vx), int(vy) + k, Hex(0xFFFFFF), a * 0.8f);
    }

    // The land: rolling fields against the glow, nearly black, rim-lit.
    for (int x = 0; x < kW; ++x) {
        float top = float(kHorizon) - 16 * Fbm(float(x) / 130.0f, 0.3f, 4, 17) -
                    6 * std::sin(float(x) / 90.0f) + 4;
        for (int y = int(top); y < kH; ++y) {
            float below = float(y) - top;
            Rgb ground = Mix(Hex(0x2A1A30), Hex(0x0A0810), Smooth(0, 14, below));
            ground = Mix(ground, Hex(0x04040A), Smooth(20, 140, below));
            canvas.Blend(x, y, ground, Clamp01(below + 0.5f));
        }
    }
    // A farmhouse on the rise with one window lit.
    Block(canvas, 70, 318, 112, 340, Hex(0x08060C));
    for (int y = 300; y < 320; ++y) {
        float half = (float(y) - 300) * 1.2f;
        Block(canvas, 91 - half, float(y), 91 + half, float(y) + 1, Hex(0x08060C));
    }
    Block(canvas, 102, 304, 106, 318, Hex(0x08060C)); // chimney
    Block(canvas, 80, 325, 86, 331, Hex(0xFFC050));
    Glow(canvas, 83, 328, 4, Hex(0xFF9030), 0.25f);

    // The poles: each farther one shrinks towards the road's vanishing point.
    const float vpX = 150, vpY = float(kHorizon) + 6;
    const float nearX = 560, nearTop = 40, nearFoot = 560;
    struct Pole {
        float x, top, foot, scale;
    };
    std::vector<Pole> poles;
    for (int i = -1; i < 16; ++i) {
        float d = std::pow(1.42f, float(i));
        poles.push_back({vpX + (nearX - vpX) / d, vpY + (nearTop - vpY) / d,
                         vpY + (nearFoot - vpY) / d, 1 / d});
    }
    const float arms[3] = {-46, -22, 38};
    for (size_t i = 1; i < poles.size(); ++i) {
        const Pole& p = poles[i];
        float half = std::max(0.6f, 6 * p.scale);
        Block(canvas, p.x - half, p.top, p.x + half, std::min(p.foot, float(kH)), Hex(0x05040A));
        float armY = p.top + 16 * p.scale;
        Block(canvas, p.x - 54 * p.scale, armY, p.x + 46 * p.scale,
              armY + std::max(0.8f, 5 * p.scale), Hex(0x05040A));
        for (float a : arms)
            Block(canvas, p.x + a * p.scale - 2.5f * p.scale, armY - 7 * p.scale,
                  p.x + a * p.scale + 2.5f * p.scale, armY, Hex(0x05040A));
    }
    for (size_t i = 0; i + 1 < poles.size(); ++i) {
        const Pole& a = poles[i];
        const Pole& b = poles[i + 1];
        for (float arm : arms) {
            float ya = a.top + 9 * a.scale, yb = b.top + 9 * b.scale;
            float span = a.x - b.x;
            Wire(canvas, a.x + arm * a.scale, ya, b.x + arm * b.scale, yb, span * 0.06f,
                 Clamp01(0.35f + 2 * b.scale));
        }
    }
    // Two swallows resting on the nearest span's left wire.
    const Pole& a = poles[1];
    const Pole& b = poles[2];
    float x0 = b.x + arms[0] * b.scale, y0 = b.top + 9 * b.scale;
    float x1 = a.x + arms[0] * a.scale, y1 = a.top + 9 * a.scale;
    for (float bx : {452.0f, 466.0f}) {
        float t = (bx - x0) / (x1 - x0);
        float by = y0 + (y1 - y0) * t + (a.x - b.x) * 0.06f * 4 * t * (1 - t);
        Block(canvas, bx - 2, by - 6, bx + 3, by, Hex(0x05040A));     // body
        Block(canvas, bx + 1, by - 8, bx + 4, by - 5, Hex(0x05040A)); // head
        Block(canvas, bx - 6, by - 3, bx - 2, by - 1, Hex(0x05040A)); // tail
    }
    Sign(canvas, 8, kH - 12, "Vesper/Sable Wire", Hex(0x8A6AA0));
    return Quantise(canvas, 256);
}

} // namespace pictures
