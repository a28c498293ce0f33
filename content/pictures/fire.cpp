// The demo fire: heat rises and cools cell by cell from a burning floor and
// from gold letters that burn in front of it. The palette holds the fire's
// ramp (black, ember, orange, white) and a ramp of bevelled gold.
#include "content/pictures/gallery.h"

#include <algorithm>
#include <cmath>

namespace pictures {

Picture BurningGold() {
    const int w = 320, h = 200, hot = 191, gold = 192;
    Picture p = MakePicture(w, h, 256);
    Ramp(p, 0, hot,
         {Hex(0x000000), Hex(0x1A0204), Hex(0x6A0A04), Hex(0xC02A04), Hex(0xF07A10), Hex(0xFFC040),
          Hex(0xFFF0A0), Hex(0xFFFFFF)});
    Ramp(p, gold, 255, {Hex(0x201004), Hex(0x6A4010), Hex(0xB88A28), Hex(0xF0D060), Hex(0xFFFCE0)});

    // The letters: a blocky mask, one font pixel six wide and six tall.
    const std::string word = "PYRITES";
    const int sx = 6, sy = 6, lx = (w - TextWidth(word, sx)) / 2, ly = 104;
    std::vector<float> mask(size_t(w) * h, 0);
    Picture shape = MakePicture(w, h, 2);
    DrawText(shape, lx, ly, word, sx, sy, 1);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = float(shape.pixels[i]);
    auto at = [&](const std::vector<float>& m, int x, int y) {
        return m[size_t(std::clamp(y, 0, h - 1)) * w + size_t(std::clamp(x, 0, w - 1))];
    };

    // Burn: the bottom rows and the letters' tops feed heat; each cell takes
    // the mean of the cells below it, a little cooler.
    std::vector<int> heat(size_t(w) * (h + 2), 0);
    auto cell = [&](int x, int y) -> int& {
        return heat[size_t(y) * w + size_t(std::clamp(x, 0, w - 1))];
    };
    Rng rng(8);
    for (int step = 0; step < 360; ++step) {
        for (int x = 0; x < w; ++x) {
            int fuel = rng.Below(4) == 0 ? 0 : hot;
            cell(x, h) = cell(x, h + 1) = fuel;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shape.At(x, y) && (y == 0 || !shape.At(x, y - 1)) && rng.Below(3) != 0)
                    cell(x, y) = hot;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = cell(x - 1, y + 1) + cell(x, y + 1) + cell(x + 1, y + 1) + cell(x, y + 2);
                int cooled = sum / 4 - rng.Below(6);
                cell(x, y) = std::max(0, cooled);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = uint8_t(std::min(cell(x, y), hot));

    // Sparks thrown up out of the flames.
    for (int i = 0; i < 60; ++i) {
        int x = rng.Below(w), y = 20 + rng.Below(110);
        if (p.At(x, y) < 40) p.At(x, y) = uint8_t(150 + rng.Below(40));
    }

    // Gold: the mask softened twice, lit from the top left by its slope.
    std::vector<float> soft = mask;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> next(soft.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        s += at(soft, x + dx, y + dy);
                next[size_t(y) * w + size_t(x)] = s / 9;
            }
        soft = next;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!shape.At(x, y)) continue;
            float gx = at(soft, x + 1, y) - at(soft, x - 1, y);
            float gy = at(soft, x, y + 1) - at(soft, x, y - 1);
            float light = 0.55f - 1.1f * (gx + gy) + 0.25f * (1 - float(y - ly) / float(7 * sy));
            bool edge = !at(mask, x - 1, y) || !at(mask, x + 1, y) || !at(mask, x, y - 1) ||
                        !at(mask, x, y + 1);
            if (edge && gx + gy > 0) light = 0.05f; // the shadowed rim
            // A glint now and then in the metal, as pyrite has.
            if (rng.Below(150) == 0) light += 0.4f;
            p.At(x, y) = uint8_t(gold + int(Clamp01(light) * 63));
        }
    Sign(p, 4, 4, "pyrites/apiary", uint8_t(gold + 50), 0);
    return p;
}

} // namespace pictures
