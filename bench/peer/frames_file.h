// The screens the curses peer draws, as the benchmark hands them over: a
// file of frames, each the whole terminal cell by cell with the colour
// numbers the terminal was given (a palette index, or 0xRRGGBB for a
// direct-colour terminal, -1 for the default colour).
#pragma once

#include <cstdint>

namespace peer {

inline constexpr char kMagic[4] = {'M', 'R', 'V', 'F'};
// Written by the peer after each frame, so the benchmark can tell where a
// frame's bytes end; an OSC that terminals ignore.
inline constexpr char kFrameEnd[] = "\x1b]777;mrv-peer-frame\x07";

struct FrameHeader {
    int32_t cols, rows;
    int32_t cursorVisible, cursorCol, cursorRow; // 0-based
    int32_t repaint; // 1: draw it from scratch (the terminal's contents are lost)
};

enum : uint32_t { kBold = 1, kReverse = 2 };

struct FrameCell {
    uint32_t ch; // a code point
    int32_t fg, bg;
    uint32_t attrs;
};

} // namespace peer
