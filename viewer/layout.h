// Where the picture goes on the terminal and at what size: the VGA screen
// it was made for fills a 4:3 area, as large as the terminal allows and
// centred; and the pixels that are sent for that area.
#pragma once

#include "viewer/arguments.h"
#include "viewer/picture.h"
#include "viewer/probe.h"

namespace viewer {

// What the terminal is, for the layout: its size in cells and, where known,
// the size of a cell in pixels.
struct TerminalSize {
    int cols = 80, rows = 24;
    int cellWidth = 0, cellHeight = 0; // 0: not known
    // The largest image the terminal draws, in pixels (0: no limit).
    int maxImageWidth = 0, maxImageHeight = 0;
};

// A cell whose pixel size the terminal does not report is taken to be
// twice as tall as wide, as in most terminal fonts.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;

// What a picture needs of the terminal, whatever size it claims (any
// client can claim 65535 x 65535 cells or pixels): the picture and its
// surround go in the top left kMaxCols x kMaxRows cells of a larger
// terminal; blocks cover at most kMaxBlockCols x kMaxBlockRows cells, and
// an image sent as pixels is at most kMaxImageWidth x kMaxImageHeight,
// many times a VGA screen either way; a cell size beyond kMaxCellWidth x
// kMaxCellHeight pixels is no cell's and counts as not known.
constexpr int kMaxCols = 2000, kMaxRows = 1000;
constexpr int kMaxBlockCols = 480, kMaxBlockRows = 180;
constexpr int kMaxImageWidth = 4096, kMaxImageHeight = 3072;
constexpr int kMaxCellWidth = 100, kMaxCellHeight = 200;
TerminalSize Bounded(const TerminalSize& claimed);

struct Layout {
    // The cells the drawing covers (0-based top-left, size).
    int col = 0, row = 0, cols = 0, rows = 0;
    // Pixel drawing only: the cell size used; the image sent, which covers
    // the cells (a sixel image ends on a whole band of six pixel rows, so it
    // may stop short of the last cell's bottom); and where the 4:3 picture
    // stands in it (offset and size in pixels). The rest is black.
    int cellWidth = 0, cellHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
};

// Symbols: whole cells, all rows. Pixels: the picture to the pixel, clear of
// the bottom row, so a terminal that moves the cursor below an image does
// not scroll.
Layout ComputeLayout(const TerminalSize& term, Method method);

// The mode a picture is shown in when none was named: the smallest known
// mode that holds it; a picture larger than all of them gets a 4:3 screen
// of square pixels around it.
Mode ModeForPicture(const Image& picture);

// The picture on the screen of its mode: centred, and scaled down only when
// it does not fit (keeping its own pixel shape); black around it.
Image PlaceOnScreen(const Image& picture, const Mode& mode);

// The screen resampled to the layout's pixel cells: each target pixel the
// mean of the source area it covers, the source pixels it covers in part
// weighed by their part, enlarging or reducing. The result is imageWidth by
// imageHeight.
Image ScaleForPixels(const Image& screen, const Layout& layout);

} // namespace viewer
