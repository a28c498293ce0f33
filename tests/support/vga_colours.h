// The VGA's sixteen text colours as 24-bit values, in the IBM order (black,
// blue, green, cyan, red, magenta, brown, light grey, then the bright ones).
// Written out here as the tests' own oracle: the product's palette is what
// they check, so it is not where they take the colours from.
#pragma once

#include <cstdint>

inline constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Which of the sixteen a 24-bit colour is, or -1.
constexpr int VgaIndexOf(uint32_t rgb) {
    for (int i = 0; i < 16; ++i)
        if (kVga[i] == rgb) return i;
    return -1;
}
