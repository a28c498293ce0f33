// A ringed gas giant rising over a cratered moon, in sixteen colours: lit
// in true colour, then ordered-dithered onto a palette of four ramps
// (space, planet, ring, rock).
#include "content/pictures/gallery.h"
#include "content/pictures/vec3.h"

#include <cmath>

namespace pictures {
namespace {

const int kW = 640, kH = 480;
const float kCx = 410, kCy = 185, kR = 120;
const Vec3 kSun =
    Unit(Vec3{-0.85f, -0.35f, -0.45f}); // towards the light; z towards the viewer is negative
const Vec3 kPole = Unit(Vec3{0.38f, -0.88f, -0.28f});

// How much light the ring lets through at a distance r (in planet radii).
float RingDensity(float r) {
    if (r < 1.35f || r > 2.25f) return 0;
    float d = 0.55f + 0.35f * std::sin(r * 37.0f) * std::sin(r * 11.0f);
    if (r > 1.78f && r < 1.86f) d *= 0.1f; // the dark gap
    return Clamp01(d * Smooth(1.35f, 1.42f, r) * (1 - Smooth(2.15f, 2.25f, r)));
}

// Where a ray from p towards the sun crosses the ring plane, how dense the ring is there.
float RingShadow(Vec3 p) {
    float along = Dot(kSun, kPole);
    if (std::fabs(along) < 1e-4f) return 0;
    float t = -Dot(p, kPole) / along;
    if (t <= 0) return 0;
    Vec3 q = p + kSun * t;
    return RingDensity(std::sqrt(Dot(q, q)));
}

bool PlanetShadow(Vec3 p) {
    float b = Dot(p, kSun);
    return b < 0 && Dot(p, p) - b * b < 1.0f;
}

Rgb Planet(Vec3 n) {
    float lat = Dot(n, kPole);
    Vec3 east = Unit(Cross(kPole, Vec3{0, 0, 1}));
    float lon = std::atan2(Dot(n, Cross(kPole, east)), Dot(n, east));
    float swirl = Fbm(lon * 2.5f, lat * 14.0f, 4, 51);
    float band = 0.5f + 0.5f * std::sin(lat * 21.0f + swirl * 2.2f);
    Rgb c = Mix(Hex(0x8A4420), Hex(0xE8C080), band);
    c = Mix(c, Hex(0xFFF0D0), Smooth(0.6f, 0.9f, swirl) * 0.5f);
    float light = std::max(0.0f, Dot(n, kSun));
    float shade = 0.04f + 1.05f * light * (1 - 0.85f * RingShadow(n));
    return c * shade;
}

Rgb Space(int x, int y) {
    float fx = float(x) / kW, fy = float(y) / kH;
    float cloud = Fbm(fx * 4.0f, fy * 4.0f, 5, 7);
    Rgb c = Mix(Hex(0x02020A), Hex(0x1C1440), Smooth(0.45f, 0.8f, cloud) * (1 - fy * 0.4f));
    return Mix(c, Hex(0x2C2C6C), Smooth(0.7f, 0.9f, cloud) * 0.6f);
}

} // namespace

Picture RingedPlanet() {
    Canvas canvas(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            canvas.At(x, y) = Space(x, y);
    Rng rng(5);
    for (int i = 0; i < 700; ++i) {
        int x = rng.Below(kW), y = rng.Below(kH);
        float b = rng.Unit();
        b = b * b * b;
        canvas.Blend(x, y, Hex(0xFFFFFF), 0.3f + b);
        if (b > 0.6f)
            for (int k = 1; k < 4; ++k) {
                float a = 0.7f / float(k);
                canvas.Blend(x - k, y, Hex(0xC8C8FF), a);
                canvas.Blend(x + k, y, Hex(0xC8C8FF), a);
                canvas.Blend(x, y - k, Hex(0xC8C8FF), a);
                canvas.Blend(x, y + k, Hex(0xC8C8FF), a);
            }
    }

    // The planet and its ring, seen from far away (parallel rays along z).
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float dx = (float(x) + 0.5f - kCx) / kR, dy = (float(y) + 0.5f - kCy) / kR;
            float d2 = dx * dx + dy * dy;
            float zPlanet = d2 < 1 ? -std::sqrt(1 - d2) : 1e9f;
            float zRing = -(kPole.x * dx + kPole.y * dy) / kPole.z;
            Vec3 q = {dx, dy, zRing};
            float density = RingDensity(std::sqrt(Dot(q, q)));
            Rgb& px = canvas.At(x, y);
            if (d2 < 1) {
                float edge = Smooth(1.0f, 0.985f, std::sqrt(d2));
                px = Mix(px, Planet(Vec3{dx, dy, zPlanet}), edge);
            }
            if (density > 0 && zRing < zPlanet) {
                float lit = PlanetShadow(q) ? 0.12f : 1.0f;
                Rgb ring =
                    Mix(Hex(0x6070A0), Hex(0xC0CCE0), density) * (lit * (0.5f + 0.6f * density));
                px = Mix(px, ring, 0.35f + 0.6f * density);
            }
        }

    // The moon's ground: a curved horizon, dusty rock, craters seen flat.
    struct Crater {
        float x, y, r;
    };
    std::vector<Crater> craters;
    for (int i = 0; i < 26; ++i) {
        float y = rng.Range(405, 490);
        craters.push_back({rng.Range(-20, 660), y, rng.Range(6, 26) * (y - 370) / 60});
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float fx = float(x);
            float horizon =
                392 + (fx - 250) * (fx - 250) / 9000.0f + (Fbm(fx / 60.0f, 0, 4, 99) - 0.5f) * 26;
            if (float(y) < horizon) continue;
            float depth = (float(y) - horizon) / 90.0f;
            float dust = Fbm(fx / 40.0f, float(y) / 12.0f, 5, 13);
            float shade = 0.05f + 0.6f * dust + 0.2f * Clamp01(depth);
            for (const Crater& c : craters) {
                float ex = (fx - c.x) / c.r, ey = (float(y) - c.y) / (0.32f * c.r);
                float e = std::sqrt(ex * ex + ey * ey);
                if (e < 1)
                    shade = 0.05f + 0.6f * Clamp01(0.5f + 0.6f * ex);
                else if (e < 1.3f)
                    shade += 0.35f * (1.3f - e) / 0.3f * Clamp01(0.5f - 0.6f * ex);
            }
            Rgb rock = Mix(Hex(0x303038), Hex(0xC8C8D0), Clamp01(shade));
            // The rim of the ground catches the planet's light.
            float rim = Smooth(6, 0, float(y) - horizon) * 0.35f;
            canvas.At(x, y) = Mix(rock, Hex(0xE8C080), rim);
        }
    Sign(canvas, kW - 50, kH - 12, "Paragon", Hex(0xFFFFFF));

    return OrderedDither(canvas,
                         {0x000000, 0x0A0A24, 0x1C1440, 0x2C2C6C, 0x4A2010, 0x8A4420, 0xC08040,
                          0xE8C080, 0xFFF0D0, 0x6070A0, 0xA0B0D0, 0x303038, 0x606068, 0x9898A0,
                          0xC8C8D0, 0xFFFFFF},
                         0.14f);
}

} // namespace pictures
