// Chrome, amber and jade spheres on a waxen checkerboard under a dusk sky:
// a little ray tracer, four rays a pixel, then cut to 256 colours.
#include "content/pictures/gallery.h"
#include "content/pictures/vec3.h"

#include <cmath>

namespace pictures {
namespace {

struct Ball {
    Vec3 centre;
    float radius;
    Rgb colour;
    float mirror; // share of the reflected ray
    float shine;  // how tight the highlight is
};

const Ball kBalls[] = {
    {{0.0f, 1.2f, 0.4f}, 1.2f, Hex(0xB8C4D8), 0.85f, 90},
    {{-2.3f, 0.7f, -0.6f}, 0.7f, Hex(0xD87818), 0.18f, 40},
    {{2.1f, 0.8f, -0.2f}, 0.8f, Hex(0x2A9A78), 0.25f, 60},
    {{0.9f, 0.35f, -1.9f}, 0.35f, Hex(0xE8C050), 0.45f, 80},
    {{-0.9f, 0.28f, -2.3f}, 0.28f, Hex(0xA02030), 0.3f, 60},
};

const Vec3 kLight = {-5.0f, 7.0f, -4.0f};
const Rgb kLightColour = Hex(0xFFE8C8);

Rgb Sky(Vec3 d) {
    float up = std::max(0.0f, d.y);
    Rgb horizon = Hex(0xF0A070), mid = Hex(0x7A4A88), top = Hex(0x12103A);
    Rgb c =
        up < 0.25f ? Mix(horizon, mid, up / 0.25f) : Mix(mid, top, Clamp01((up - 0.25f) / 0.5f));
    // A low warm glow where the light stands.
    Vec3 toLight = Unit(Vec3{kLight.x, 0.3f, kLight.z});
    float glow = std::pow(std::max(0.0f, Dot(d, toLight)), 12.0f);
    return c + Hex(0xFFB060) * (0.35f * glow);
}

// Puts o + d * t into the sphere's equation; d must have length one, which makes the leading
// factor 1 and t a distance. On false t may be unset, so callers read it only after true.
bool HitBall(Vec3 o, Vec3 d, const Ball& b, float& t) {
    Vec3 oc = o - b.centre;
    float bq = Dot(oc, d), c = Dot(oc, oc) - b.radius * b.radius;
    float disc = bq * bq - c;
    if (disc < 0) return false;
    float s = std::sqrt(disc);
    t = -bq - s;
    // The near crossing lies behind the start, or on it: a ray from inside the ball leaves by the
    // far one.
    if (t < 1e-3f) t = -bq + s;
    return t > 1e-3f;
}

bool Shadowed(Vec3 p) {
    Vec3 l = kLight - p;
    float dist = std::sqrt(Dot(l, l));
    Vec3 d = l * (1.0f / dist);
    for (const Ball& b : kBalls) {
        float t;
        if (HitBall(p, d, b, t) && t < dist) return true;
    }
    return false;
}

// Follows one ray to the nearest surface, lights it and blends in the mirrored ray by recursion;
// depth is the number of bounces left, which ends it between facing balls. d must have length one.
Rgb Trace(Vec3 o, Vec3 d, int depth) {
    float best = 1e9f;
    const Ball* hit = nullptr;
    for (const Ball& b : kBalls) {
        float t;
        if (HitBall(o, d, b, t) && t < best) {
            best = t;
            hit = &b;
        }
    }
    // The floor is the plane y = 0; level or rising rays never reach it and get 1e9, the mark for
    // no hit.
    float tFloor = d.y < -1e-4f ? -o.y / d.y : 1e9f;
    if (!hit && tFloor >= 1e9f) return Sky(d);

    Vec3 p, n;
    Rgb albedo;
    float mirror, shine;
    // A ball wins without a look at tFloor: every centre is as high as its radius, so the balls
    // rest on the board and a ray from above meets them first. One sunk below it would show
    // through.
    if (hit) {
        p = o + d * best;
        n = Unit(p - hit->centre);
        albedo = hit->colour;
        mirror = hit->mirror;
        shine = hit->shine;
    } else {
        p = o + d * tFloor;
        n = {0, 1, 0};
        // Rounding down keeps the squares even across zero: x = -0.5, z = 0.5 gives -1 + 0, odd
        // and so dark, where plain truncation would give 0.
        bool dark = (int(std::floor(p.x)) + int(std::floor(p.z))) & 1;
        albedo = dark ? Hex(0x4A1812) : Hex(0xE6D6AE);
        mirror = 0.22f;
        shine = 30;
    }
    Vec3 l = Unit(kLight - p);
    // Starts just off the surface, or rounding could make the point shade itself.
    float lit = Shadowed(p + n * 1e-3f) ? 0.0f : 1.0f;
    float diffuse = std::max(0.0f, Dot(n, l)) * lit;
    Vec3 h = Unit(l - d);
    float highlight = std::pow(std::max(0.0f, Dot(n, h)), shine) * lit;
    Rgb ambient = Hex(0x302848);
    Rgb c = albedo * (ambient + kLightColour * diffuse) + kLightColour * highlight;
    if (depth > 0 && mirror > 0) {
        Vec3 r = Reflect(d, n);
        c = Mix(c, Trace(p + n * 1e-3f, r, depth - 1) * Mix(Rgb{1, 1, 1}, albedo, 0.35f), mirror);
    }
    if (!hit) {
        // The board fades into the haze of the horizon.
        float far = Smooth(8.0f, 40.0f, tFloor);
        c = Mix(c, Sky(Vec3{d.x, 0.0f, d.z}), far);
    }
    return c;
}

} // namespace

Picture ChromeStillLife() {
    const int w = 640, h = 480;
    Canvas canvas(w, h);
    Vec3 eye = {0.4f, 2.1f, -7.5f};
    Vec3 forward = Unit(Vec3{0.0f, 0.9f, 0.0f} - eye);
    Vec3 right = Unit(Cross(Vec3{0, 1, 0}, forward));
    Vec3 up = Cross(forward, right);
    float scale = std::tan(0.5f * 48.0f * 3.14159265f / 180.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb sum;
            for (int s = 0; s < 4; ++s) {
                // The low bit of s picks the column, the high bit the row: samples at 0.25 and
                // 0.75 of the pixel each way.
                float sx = (float(x) + 0.25f + 0.5f * float(s & 1)) / float(w) * 2 - 1;
                float sy = 1 - (float(y) + 0.25f + 0.5f * float(s >> 1)) / float(h) * 2;
                Vec3 d = Unit(forward + right * (sx * scale * 4 / 3) + up * (sy * scale));
                sum = sum + Trace(eye, d, 3);
            }
            canvas.At(x, y) = sum * 0.25f;
        }
    Sign(canvas, 8, 8, "Tallow/Opal", Hex(0xF0C890));
    return Quantise(canvas, 256);
}

} // namespace pictures
