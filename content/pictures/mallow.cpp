// Mallow flowers over a sine plasma: the plasma in dusky mauves, the
// flowers shaded petal by petal with veins and a pale column of stamens,
// laid out for 320x200's tall pixels so that round stays round.
#include "content/pictures/gallery.h"

#include <cmath>

namespace pictures {
namespace {

const int kW = 320, kH = 200;
const float kAspect = 1.2f; // a pixel is this much taller than wide
const float kPi = 3.14159265f;

Rgb Plasma(int x, int y) {
    float fx = float(x), fy = float(y) * kAspect;
    float v = std::sin(fx / 19.0f) + std::sin(fy / 13.0f) + std::sin((fx + fy) / 23.0f) +
              std::sin(std::sqrt((fx - 250) * (fx - 250) + (fy - 60) * (fy - 60)) / 11.0f);
    float t = 0.5f + 0.5f * std::sin(v * kPi / 2);
    return Mix(Mix(Hex(0x140620), Hex(0x4A1A5A), t), Hex(0x8A3A8A), t * t * 0.7f);
}

struct Bloom {
    float cx, cy, radius, turn;
};

// A flower's colour at (x, y) and how much of the pixel it covers.
bool Flower(const Bloom& f, float x, float y, Rgb& out) {
    float u = x - f.cx, v = (y - f.cy) * kAspect;
    float r = std::sqrt(u * u + v * v) / f.radius;
    if (r > 1.05f) return false;
    float theta = std::atan2(v, u) - f.turn;
    float sector = 2 * kPi / 5;
    float k = std::round(theta / sector);
    float phi = theta - k * sector; // angle from the petal's midline
    float along = r * std::cos(phi), across = r * std::sin(phi);
    // The petal widens towards its tip and has a notch in the middle of it.
    float width = 0.62f * std::pow(Clamp01(along), 0.55f);
    float tip = 1.0f - 0.13f * std::exp(-across * across / 0.01f);
    if (along > tip || std::fabs(across) > width + 0.02f) {
        if (r > 0.16f) return false;
    }
    float edge = std::min(tip - along, width - std::fabs(across));
    float psi = std::atan2(across, std::max(along, 0.01f));
    float vein = std::pow(std::fabs(std::cos(psi * 9.0f)), 30.0f) * Smooth(0.1f, 0.35f, r) *
                 (1 - Smooth(0.8f, 1.0f, r));
    Rgb c = Mix(Hex(0x8A1060), Hex(0xF4A8D0), Smooth(0.05f, 0.9f, r));
    c = Mix(c, Hex(0xFFE0F0), Smooth(0.7f, 1.0f, r) * 0.5f);
    c = Mix(c, Hex(0x6A0848), vein * 0.55f);
    c = c * (0.55f + 0.45f * Smooth(-0.01f, 0.08f, edge)); // each petal's rim darkens
    // Light from the top left across the cup of the flower.
    c = c * (0.9f + 0.25f * (-u - v) / (f.radius * 1.4f));
    if (r < 0.16f) {
        float dots = Noise(u / 1.6f + 40, v / 1.6f, 77);
        c = Mix(Hex(0xE8E0A0), Hex(0xFFFFF0), dots);
        c = c * (0.7f + 0.4f * (1 - r / 0.16f));
    }
    out = c;
    return true;
}

bool Leaf(float x, float y, float cx, float cy, float len, float angle, Rgb& out) {
    float u = x - cx, v = (y - cy) * kAspect;
    float a = u * std::cos(angle) + v * std::sin(angle);
    float b = -u * std::sin(angle) + v * std::cos(angle);
    float t = a / len;
    if (t < 0 || t > 1) return false;
    float half = 0.34f * len * std::sin(kPi * std::pow(t, 0.8f)) * (0.9f + 0.1f * std::sin(t * 40));
    if (std::fabs(b) > half) return false;
    float rib = Smooth(1.5f, 0.0f, std::fabs(b));
    Rgb c = Mix(Hex(0x1E4A1A), Hex(0x5A9A3A), 0.5f + 0.5f * b / half);
    out = Mix(c, Hex(0x9ACA6A), rib * 0.6f);
    return true;
}

} // namespace

Picture MallowBloom() {
    Canvas canvas(kW, kH);
    const Bloom blooms[] = {{138, 104, 86, 0.3f}, {266, 52, 40, 1.1f}, {282, 160, 26, 0.6f}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb c = Plasma(x, y);
            // Soft shadows of the flowers fall down and to the right.
            for (const Bloom& f : blooms) {
                Rgb unused;
                int hits = 0;
                for (int s = 0; s < 4; ++s)
                    hits +=
                        Flower(f, float(x - 7 - (s & 1) * 2), float(y - 5 - (s >> 1) * 2), unused);
                c = c * (1 - 0.14f * float(hits));
            }
            canvas.At(x, y) = c;
        }
    // Leaves behind, then the flowers, four samples a pixel for clean edges.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb sum;
            int covered = 0;
            for (int s = 0; s < 4; ++s) {
                float sx = float(x) + 0.25f + 0.5f * float(s & 1),
                      sy = float(y) + 0.25f + 0.5f * float(s >> 1);
                Rgb c;
                bool hit = false;
                for (int b = 2; b >= 0; --b) {
                    Rgb petal;
                    if (Flower(blooms[b], sx, sy, petal)) {
                        c = petal;
                        hit = true;
                        break;
                    }
                }
                if (!hit)
                    hit = Leaf(sx, sy, 150, 110, 150, -0.35f, c) ||
                          Leaf(sx, sy, 130, 112, 120, 2.6f, c) ||
                          Leaf(sx, sy, 262, 56, 70, 0.9f, c);
                if (hit) {
                    sum = sum + c;
                    ++covered;
                }
            }
            if (covered) canvas.Blend(x, y, sum * (1.0f / float(covered)), float(covered) / 4);
        }
    Sign(canvas, kW - 68, kH - 10, "Mallow/Opal", Hex(0xF4A8D0));
    return Quantise(canvas, 256);
}

} // namespace pictures
