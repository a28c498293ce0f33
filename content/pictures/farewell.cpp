// The closing picture: the sun going down into the sea behind the
// magazine's name in chrome letters, and a promise of the next issue.
#include "content/pictures/gallery.h"

#include <cmath>

namespace pictures {
namespace {

const int kW = 320, kH = 200, kHorizon = 118;
const float kAspect = 1.2f; // a pixel is this much taller than wide
const float kSunX = 160, kSunY = 100, kSunR = 46;

Rgb Sky(int y) {
    float t = float(y) / kHorizon;
    std::vector<Rgb> stops = {Hex(0x120628), Hex(0x3A1050), Hex(0x8A2064), Hex(0xE0505A),
                              Hex(0xFFA040)};
    float s = Clamp01(t) * float(stops.size() - 1);
    size_t k = std::min(size_t(s), stops.size() - 2);
    return Mix(stops[k], stops[k + 1], s - float(k));
}

// The sun, cut by ever wider bars in its lower half; false outside it.
bool Sun(float x, float y, Rgb& out) {
    float u = x - kSunX, v = (y - kSunY) * kAspect;
    if (u * u + v * v > kSunR * kSunR) return false;
    float t = (v / kSunR + 1) / 2; // 0 at the top, 1 at the bottom
    if (t > 0.3f) {
        float band = (t - 0.3f) * 14;
        if (band - std::floor(band) < (t - 0.3f) * 2.2f) return false;
    }
    out = Mix(Hex(0xFFF27A), Hex(0xFF3A50), Smooth(0.1f, 1.0f, t));
    return true;
}

// The magazine's name: a chrome ramp down each letter, outlined and shadowed.
void Chrome(Canvas& c, const std::string& word, int x0, int y0, int sx, int sy) {
    Picture mask = MakePicture(kW, kH, 2);
    DrawText(mask, x0, y0, word, sx, sy, 1);
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < kW && y < kH && mask.At(x, y); };
    const float height = float(7 * sy);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (in(x, y)) {
                float t = float(y - y0) / height;
                Rgb col = t < 0.5f ? Mix(Hex(0x5A8AE0), Hex(0xF0F8FF), Smooth(0.0f, 0.48f, t))
                                   : Mix(Hex(0x30204A), Hex(0xFFB0D0), Smooth(0.52f, 1.0f, t));
                // A bright edge down the lit left side of each stroke.
                if (!in(x - 1, y)) col = Mix(col, Hex(0xFFFFFF), 0.6f);
                c.At(x, y) = col;
                continue;
            }
            bool outline = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    outline = outline || in(x + dx, y + dy);
            if (outline)
                c.At(x, y) = Hex(0x0C0418);
            else if (in(x - 3, y - 3) || in(x - 2, y - 2))
                c.At(x, y) = c.At(x, y) * 0.35f;
        }
}

} // namespace

Picture Farewell() {
    Canvas canvas(kW, kH);
    Rng rng(11);
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb c = Sky(y);
            // Thin dark clouds drawn across the glow.
            float cloud = Fbm(float(x) / 90.0f, float(y) / 3.0f, 4, 5);
            c = Mix(c, Hex(0x5A1A50),
                    Smooth(0.58f, 0.72f, cloud) * Smooth(40, 100, float(y)) * 0.8f);
            canvas.At(x, y) = c;
        }
    for (int i = 0; i < 70; ++i) {
        int x = rng.Below(kW), y = rng.Below(50);
        canvas.Blend(x, y, Hex(0xFFE0F0), rng.Range(0.2f, 0.8f) * (1 - float(y) / 50));
    }
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb sum;
            int hits = 0;
            for (int s = 0; s < 4; ++s) {
                Rgb c;
                if (Sun(float(x) + 0.25f + 0.5f * float(s & 1),
                        float(y) + 0.25f + 0.5f * float(s >> 1), c)) {
                    sum = sum + c;
                    ++hits;
                }
            }
            if (hits) canvas.Blend(x, y, sum * (1.0f / float(hits)), float(hits) / 4);
            float glow =
                std::exp(-std::hypot(float(x) - kSunX, (float(y) - kSunY) * kAspect) / 60.0f);
            canvas.At(x, y) = canvas.At(x, y) + Hex(0xFF7040) * (glow * 0.25f);
        }
    // A headland on the right, black against the glow.
    for (int x = 220; x < kW; ++x) {
        float top =
            float(kHorizon) - (float(x) - 220) * 0.16f - 5 * Fbm(float(x) / 12.0f, 0, 3, 44);
        for (int y = int(top); y < kHorizon; ++y)
            canvas.At(x, y) = Hex(0x140818);
    }
    // The sea: the sky's colours darkened, the sun broken into ripples.
    for (int y = kHorizon; y < kH; ++y) {
        float depth = float(y - kHorizon) / float(kH - kHorizon);
        for (int x = 0; x < kW; ++x) {
            Rgb c = Mix(Sky(kHorizon - 1 - (y - kHorizon) / 2) * 0.45f + Hex(0x2A1050) * 0.45f,
                        Hex(0x0A0620), Smooth(0, 1, depth));
            float spread = 26 + depth * 60;
            float off = std::fabs(float(x) - kSunX) / spread;
            float ripple = Noise(float(x) / (3 + depth * 8), float(y) / 0.9f, 21);
            if (off < 1 && ripple > 0.45f + off * 0.35f) {
                Rgb glint = Mix(Hex(0xFFE070), Hex(0xFF5040), depth);
                c = Mix(c, glint, Clamp01((ripple - 0.45f) * 4) * (1 - off) * (1 - depth * 0.5f));
            }
            canvas.At(x, y) = c;
        }
    }
    Chrome(canvas, "MORVANE", (kW - TextWidth("MORVANE", 6)) / 2, 12, 6, 5);
    const std::string bye = "see you in issue #2";
    int bx = (kW - TextWidth(bye, 2)) / 2;
    DrawText(canvas, bx + 1, 173, bye, 2, 2, Hex(0x0C0418));
    DrawText(canvas, bx, 172, bye, 2, 2, Hex(0xFFC0D8));
    return Quantise(canvas, 256);
}

} // namespace pictures
