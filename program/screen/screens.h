// The three built-in screen pictures: title screen, article reader frame and
// menu backdrop, each 80x50 cells compiled into the program.
//
// The pictures are drawn as .ANS files under content/screens/ and turned into
// the modules OPEN, READCODE and MENU1 at build time by playing them through
// the reader's own ANSI driver, so what the artist saw is what gets copied.
#pragma once

#include <bit>
#include <cstdint>

namespace program {

// A picture is copied into video memory with one memcpy: its cells must lie
// in memory as the adapter wants them, character byte first.
static_assert(std::endian::native == std::endian::little,
              "the screen pictures are stored as little-endian cells");

constexpr int kPictureCells = 80 * 50;

namespace OPEN {
extern const uint16_t PicBuf[kPictureCells];
}
namespace READCODE {
extern const uint16_t PicBuf[kPictureCells];
}
namespace MENU1 {
extern const uint16_t PicBuf[kPictureCells];
}

void ShowOpen();   // mode 3, the title screen
void ShowReader(); // mode 3, the article reader frame
void Menu1();      // mode 64, the menu backdrop

} // namespace program
