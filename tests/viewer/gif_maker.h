// Small GIF files made in memory for the viewer's tests and benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gifmaker {

struct Colour {
    uint8_t r, g, b;
};

struct Recipe {
    int width = 8, height = 8;
    std::vector<Colour> palette = {{0, 0, 0}, {255, 255, 255}}; // 2 to 256 entries
    // The colour index of each pixel.
    std::function<int(int x, int y)> pixel = [](int x, int y) { return (x + y) & 1; };
    bool interlace = false;
    int transparent = -1; // a transparent index, or none
    // The logical screen, when larger than the image (0: the image's size),
    // and where the image stands on it.
    int screenWidth = 0, screenHeight = 0, left = 0, top = 0;
};

// The GIF file's bytes (GIF89a when a transparent index is set).
std::vector<uint8_t> Make(const Recipe& recipe);

// A picture with some life in it: a plasma of `colours` colours (16 or 256).
Recipe Plasma(int width, int height, int colours);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace gifmaker
