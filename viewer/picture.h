// Reading a GIF picture into 24-bit pixels: the first image of the file,
// placed on the file's logical screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// Pixels as rows of R, G, B bytes, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The largest picture the viewer takes: far beyond any VGA or VESA screen,
// small enough that a file claiming more is refused before anything is
// allocated for it.
constexpr int kMaxSide = 8192;
constexpr long kMaxPixels = 4096L * 4096L;
// The largest file read into memory.
constexpr size_t kMaxFileBytes = 64u << 20;

// Decodes a GIF held in memory. Areas the image leaves uncovered, and its
// transparent pixels, are black. On a fault returns false with a short
// description ("is not a GIF picture", "is cut short", ...) in error, to
// follow the file's name.
bool DecodeGif(const uint8_t* data, size_t size, Image& out, std::string& error);

// Reads and decodes a picture file; the error names the file.
bool LoadPicture(const std::string& path, Image& out, std::string& error);

} // namespace viewer
