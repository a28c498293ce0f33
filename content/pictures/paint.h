// A small paint box for the gallery pictures: true-colour canvases, VGA
// palettes with ramps, colour reduction to 256 or 16 colours with the
// dithering a 1990s converter would use, noise for clouds and hills, a pixel
// font for signatures and captions, and the GIF writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// A colour with channels in 0..1 (values outside are clamped on the way out).
struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Hex(uint32_t rrggbb);

float Clamp01(float v);
float Smooth(float e0, float e1, float x); // smoothstep

// A colour table entry as the VGA DAC holds it: 6 bits a channel, widened
// to 8 for the GIF.
struct Dac {
    uint8_t r = 0, g = 0, b = 0;
};
Dac ToDac(Rgb c);
Rgb FromDac(Dac d);

// The finished picture: one palette index a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<Dac> palette; // 16 or 256 entries

    uint8_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Picture MakePicture(int width, int height, int colours);

// Fills palette entries first..last with a gradient through the given stops.
void Ramp(Picture& p, int first, int last, const std::vector<Rgb>& stops);
// The palette entry closest to a colour.
int Nearest(const std::vector<Dac>& palette, Rgb c);

// A picture being painted in true colour.
struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    Rgb& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgb& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void Blend(int x, int y, Rgb c, float alpha); // clipped
};

// Colour reduction. A palette of `colours` entries chosen by median cut over
// the canvas, then each pixel mapped with Floyd-Steinberg error diffusion.
Picture Quantise(const Canvas& c, int colours);
// Mapping onto a palette made by hand (colours as 0xRRGGBB): ordered (4x4
// Bayer) dithering, with `spread` the size of the threshold step in colour
// units, about the gap between neighbouring entries of a ramp.
Picture OrderedDither(const Canvas& c, const std::vector<uint32_t>& palette, float spread);
// Error diffusion onto the palette a picture already has.
void DiffuseDither(const Canvas& c, Picture& p);

// Deterministic randomness: every picture seeds its own.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    float Unit();                    // 0..1
    float Range(float lo, float hi); // lo..hi
    int Below(int n);                // 0..n-1
};

// Smooth value noise in 0..1 and its fractal sum (octaves halving in size).
float Noise(float x, float y, uint32_t seed);
float Fbm(float x, float y, int octaves, uint32_t seed);

// The pixel font: 5x7 glyphs on a 6-pixel advance. Each lit font pixel is
// drawn as a block of sx by sy pixels.
int TextWidth(const std::string& text, int sx);
bool GlyphPixel(char ch, int col, int row);
void DrawText(Canvas& c, int x, int y, const std::string& text, int sx, int sy, Rgb colour);
void DrawText(Picture& p, int x, int y, const std::string& text, int sx, int sy, uint8_t index);
// A signature in a corner: small letters with a dark shadow.
void Sign(Canvas& c, int x, int y, const std::string& text, Rgb colour);
void Sign(Picture& p, int x, int y, const std::string& text, uint8_t colour, uint8_t shadow);

// Writes a GIF87a; false with a message on failure.
bool WriteGif(const Picture& p, const std::string& path, std::string& error);

} // namespace pictures
