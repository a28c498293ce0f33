// The viewer's parts: its command line, the 4:3 layout for each mode, GIF
// reading (good pictures and damaged ones), the terminal's answers, and what
// ends the picture.
#include "tests/e2e/harness.h"
#include "tests/viewer/gif_maker.h"
#include "viewer/arguments.h"
#include "viewer/draw.h"
#include "viewer/input.h"
#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/probe.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace viewer;
using e2e::DecModeIn;

// --- The command line

TEST(ViewerArguments, AcceptsWhatTheReaderPassesAndRefusesTheRest) {
    // An empty mode in a row has two uses: the command line gave no -M, or the call is refused and
    // the mode is not looked at. On accepted rows a width of 0 is read below as "no mode given",
    // so a row that expects a mode must have a width above 0.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Mode mode;
        std::string picture, errorHas;
    };
    // The rows cover the ways an option can be written: capitals or small letters, the mode as its
    // own argument or joined to -m, an X of either case. 641x480x256 is well formed and still
    // refused, so the mode is looked up among known screens, not just taken apart into three
    // numbers.
    const Case cases[] = {
        {{"-SUPPRESS", "-Q", "-M", "640x480x256", "MRV3.DAT"},
         true,
         {640, 480, 256},
         "MRV3.DAT",
         ""},
        {{"-SUPPRESS", "-Q", "-M", "320x200x256", "MRV11.DAT"},
         true,
         {320, 200, 256},
         "MRV11.DAT",
         ""},
        {{"-suppress", "-q", "-m320X200X256", "pic.gif"}, true, {320, 200, 256}, "pic.gif", ""},
        {{"-M", "640x480x16", "pic.gif"}, true, {640, 480, 16}, "pic.gif", ""},
        {{"pic.gif"}, true, {}, "pic.gif", ""},
        {{}, false, {}, "", "no picture file"},
        {{"-SUPPRESS", "-Q", "-M", "640x480x256"}, false, {}, "", "no picture file"},
        {{"-M"}, false, {}, "", "-M needs a screen mode"},
        {{"pic.gif", "-M"}, false, {}, "", "-M needs a screen mode"},
        {{"-M", "640x480", "pic.gif"}, false, {}, "", "unknown screen mode \"640x480\""},
        {{"-M", "641x480x256", "pic.gif"}, false, {}, "", "unknown screen mode"},
        {{"-M", "640x480x256x1", "pic.gif"}, false, {}, "", "unknown screen mode"},
        {{"-M", "99999999x480x256", "pic.gif"}, false, {}, "", "unknown screen mode"},
        {{"-M", "", "pic.gif"}, false, {}, "", "unknown screen mode"},
        {{"-X", "pic.gif"}, false, {}, "", "unknown option \"-X\""},
        {{"a.gif", "b.gif"}, false, {}, "", "one picture file only"},
    };
    for (const Case& c : cases) {
        // Brackets round each argument keep the borders visible in a failure message: an empty one
        // shows as [-M][][pic.gif], which would be lost if they were joined by spaces.
        std::string joined;
        for (const auto& a : c.args)
            joined += "[" + a + "]";
        Arguments a;
        std::string error;
        bool ok = ParseArguments(c.args, a, error);
        // A wrong verdict stops the whole test, rows after it included, because the branch below
        // would otherwise compare fields that the parser had no reason to fill.
        ASSERT_EQ(ok, c.ok) << joined << ": error \"" << error << "\"";
        if (ok) {
            EXPECT_EQ(a.picture, c.picture) << joined;
            EXPECT_EQ(a.modeGiven, c.mode.width != 0) << joined;
            if (a.modeGiven) {
                EXPECT_EQ(a.mode, c.mode) << joined;
            }
        } else {
            // Only a part of the message is compared, so its wording can grow. An empty errorHas
            // would be found in any text, so a refused row needs one to check anything.
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << joined << ": " << error;
        }
    }
}

TEST(ViewerArguments, HelpNeedsNoPictureAndSaysHowToCallIt) {
    for (const char* opt : {"--help", "-h", "/?"}) {
        Arguments a;
        std::string error;
        // The option stands alone here, with no picture, which the parser refuses in other calls.
        // Help has to be recognised before the missing picture is reported as an error.
        ASSERT_TRUE(ParseArguments({opt}, a, error)) << opt << ": " << error;
        EXPECT_TRUE(a.help) << opt;
    }
    EXPECT_NE(Usage().find("MRV2.DAT [-SUPPRESS] [-Q] [-M WIDTHxHEIGHTxCOLOURS] PICTURE"),
              std::string::npos);
}

// --- The shape on the terminal

double PhysicalAspect(const Layout& l, Method method) {
    // Pixel methods have an exact picture size, so its own pixels give the shape. Blocks are drawn
    // in whole cells, so cells are turned into pixels first: 64 columns of 10 by 24 rows of 20 is
    // 640 to 480, or 1.333.
    if (method != Method::Blocks) return double(l.pictureWidth) / l.pictureHeight;
    return double(l.cols * l.cellWidth) / (l.rows * l.cellHeight);
}

TEST(ViewerLayout, FillsAsMuchOfTheTerminalAsA43ScreenCanCentred) {
    struct Case {
        TerminalSize term;
        Method method;
        int col, row, cols, rows; // expected cells
        int pw, ph;               // expected picture pixels (pixels only)
    };
    // How a row comes about, for sixel on 100x40 cells of 6x13: 600 pixels of width give 450 of
    // height at 4:3, 450 / 13 is 34.6 and so 35 rows, and with the last row kept free (39 - 35) /
    // 2 leaves 2 rows above. With 580 usable pixels of height, kitty gets 580 * 4 / 3 = 773
    // across, which takes 78 columns of 10, and (200 - 78) / 2 = 61 is the first column.
    const Case cases[] = {
        // Cells of unknown size count as 10x20: 80x24 is limited by height.
        {{80, 24, 0, 0}, Method::Blocks, 8, 0, 64, 24, 0, 0},
        // 100x40: limited by width, 38 rows (37.5 rounded), one row above.
        {{100, 40, 0, 0}, Method::Blocks, 0, 1, 100, 38, 0, 0},
        // Square cells (8x8): 4 columns to 3 rows.
        {{200, 30, 8, 8}, Method::Blocks, 80, 0, 40, 30, 0, 0},
        // xterm's 6x13 font at 100x40: 600x450 pixels, clear of the last row.
        {{100, 40, 6, 13}, Method::Sixel, 0, 2, 100, 35, 600, 450},
        {{100, 40, 6, 13}, Method::Kitty, 0, 2, 100, 35, 600, 450},
        // Wide terminal, 10x20 cells: 29 rows usable, 580 pixels; sixel
        // ends on a band of six, so 576.
        {{200, 30, 10, 20}, Method::Kitty, 61, 0, 78, 29, 773, 580},
        {{200, 30, 10, 20}, Method::Sixel, 61, 0, 77, 29, 768, 576},
        // xterm draws no sixel image over 1000 pixels: 1200x900 would fit,
        // 996x747 (166 columns of 6) is drawn.
        {{200, 75, 6, 13, 1000, 1000}, Method::Sixel, 17, 8, 166, 58, 996, 747},
        // A terminal of one cell still gets a picture.
        {{1, 1, 0, 0}, Method::Blocks, 0, 0, 1, 1, 0, 0},
        {{1, 1, 0, 0}, Method::Sixel, 0, 0, 1, 1, 10, 8},
    };
    for (const Case& c : cases) {
        Layout l = ComputeLayout(c.term, c.method);
        bool pixels = c.method != Method::Blocks;
        std::string what = std::to_string(c.term.cols) + "x" + std::to_string(c.term.rows) +
                           (c.method == Method::Blocks  ? " blocks"
                            : c.method == Method::Sixel ? " sixel"
                                                        : " kitty");
        EXPECT_EQ(l.col, c.col) << what;
        EXPECT_EQ(l.row, c.row) << what;
        EXPECT_EQ(l.cols, c.cols) << what;
        EXPECT_EQ(l.rows, c.rows) << what;
        // Blocks have no picture size in pixels to compare, which is why pw and ph are 0 in their
        // rows; the cell checks above and below hold for them too.
        if (pixels) {
            EXPECT_EQ(l.pictureWidth, c.pw) << what;
            EXPECT_EQ(l.pictureHeight, c.ph) << what;
            // The image fills its columns exactly, while the picture inside may be narrower: 773
            // pixels in 78 columns of 10 leave 7 over. Were the image not a whole number of cells
            // wide, the cells it covers and the cells reckoned with would differ at the right
            // edge.
            EXPECT_EQ(l.imageWidth, l.cols * l.cellWidth) << what;
            EXPECT_LE(l.imageHeight, l.rows * l.cellHeight) << what;
            // It is the image that ends on a band of six, not the picture in it. With a picture
            // 747 high in 58 rows of 13 (754 pixels), 750 is the one multiple of six that holds
            // the picture and stays within the rows. An image under 6 high cannot fill a band and
            // is let through.
            if (c.method == Method::Sixel && l.imageHeight >= 6) {
                EXPECT_EQ(l.imageHeight % 6, 0) << what << ": image " << l.imageHeight << " high";
            }
            EXPECT_LE(l.pictureX + l.pictureWidth, l.imageWidth) << what;
            EXPECT_LE(l.pictureY + l.pictureHeight, l.imageHeight) << what;
            // A terminal of a single row has none to spare, so there the picture may take it; the
            // plain bound further down still applies.
            if (c.term.rows > 1) {
                EXPECT_LT(l.row + l.rows, c.term.rows) << what << ": the last row must stay free";
            }
        }
        EXPECT_LE(l.col + l.cols, c.term.cols) << what;
        EXPECT_LE(l.row + l.rows, c.term.rows) << what;
        // Very narrow terminals cannot keep the shape: one cell of 10x20 is 0.5, far from 1.333.
        // Elsewhere 0.03 allows for rounding to whole cells, as in 100 by 38 cells of 10x20, which
        // is 1000 to 760 or 1.316.
        if (c.term.cols > 10) {
            EXPECT_NEAR(PhysicalAspect(l, c.method), 4.0 / 3.0, 0.03) << what;
        }
    }
}

// A picture of width x height whose pixel at (x, y) `paint(x, y, rgb)`
// colours (it starts black).
template <class Paint> Image Painted(int width, int height, Paint paint) {
    Image img;
    img.width = width;
    img.height = height;
    // New elements are set to 0 by resize, so a paint function may leave channels alone and they
    // stay black. Rows follow each other with no padding, three bytes a pixel, and size_t comes
    // first so that the product is not worked out in int.
    img.rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            paint(x, y, &img.rgb[(size_t(y) * width + x) * 3]);
    return img;
}

// A picture of single-pixel columns and rows: how many target pixels one
// source pixel became, across and down, in the middle of the picture.
std::pair<int, int> PixelSize(const Mode& mode) {
    // Red in the middle column, green in the middle row.
    Image src = Painted(mode.width, mode.height, [&](int x, int y, uint8_t* p) {
        // Columns are marked in red and rows in green so that one picture serves both
        // measurements: the lines cross, but a count over one channel does not see the other.
        p[0] = x == mode.width / 2 ? 255 : 0;
        p[1] = y == mode.height / 2 ? 255 : 0;
    });
    // Large enough that every source pixel is enlarged: 1600x1200.
    Layout l = ComputeLayout(TerminalSize{160, 121, 10, 10}, Method::Kitty);
    // The 121 rows in the layout above leave 120 for the picture, as the last row stays free: 160
    // by 120 cells of 10x10 pixels make 1600x1200.
    Image out = ScaleForPixels(src, l);
    int across = 0, down = 0;
    // Despite their names these lie a quarter of the way in. Each scan then crosses its marked
    // line away from the place in the middle where red and green meet.
    int midY = l.pictureY + l.pictureHeight / 4, midX = l.pictureX + l.pictureWidth / 4;
    // Only target pixels at the full 255 count; one shared with a black neighbour is a blend and
    // drops out. For 640 columns on 1600 pixels the marked column 320 covers 800 to 802.5, so
    // pixels 800 and 801 count and the result is 2, not 3.
    for (int x = 0; x < out.width; ++x)
        across += out.rgb[(size_t(midY) * out.width + x) * 3] == 255;
    for (int y = 0; y < out.height; ++y)
        down += out.rgb[(size_t(y) * out.width + midX) * 3 + 1] == 255;
    return {across, down};
}

// What a terminal claims (its window in cells, its cells or window in
// pixels) cannot make the picture large: the image sent, the cells covered
// and the place all stay within the viewer's bounds, and a cell size no
// font has is taken for the usual one.
TEST(ViewerLayout, ClaimedSizesAreBounded) {
    struct Case {
        const char* what;
        TerminalSize term;
        Method method;
    };
    // The window row divides as a viewer would that knows only the window's pixels: 65535 / 80 is
    // 819 and 65535 / 50 is 1310, a cell as impossible as 999x999. The other rows claim an
    // impossible number of cells instead, or more of them than blocks are drawn in.
    const Case cases[] = {
        {"999-pixel cells", {80, 50, 999, 999}, Method::Kitty},
        {"999-pixel cells, sixel", {300, 100, 999, 999}, Method::Sixel},
        {"a 65535-pixel window's cells", {80, 50, 65535 / 80, 65535 / 50}, Method::Kitty},
        {"65535 x 65535 cells of 1 pixel", {65535, 65535, 1, 1}, Method::Kitty},
        {"65535 x 65535 cells of 8 x 16", {65535, 65535, 8, 16}, Method::Sixel},
        {"65535 x 65535 cells, blocks", {65535, 65535, 0, 0}, Method::Blocks},
        {"3000 x 1000 cells, blocks", {3000, 1000, 8, 16}, Method::Blocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l = ComputeLayout(c.term, c.method);
        EXPECT_LE(l.imageWidth, kMaxImageWidth);
        EXPECT_LE(l.imageHeight, kMaxImageHeight);
        EXPECT_LE(l.cellWidth, kMaxCellWidth);
        EXPECT_LE(l.cellHeight, kMaxCellHeight);
        // The offset is bounded together with the size. A small picture centred on 65535 columns
        // would keep its own size within bounds and still start tens of thousands of columns to
        // the right.
        EXPECT_LE(l.col + l.cols, kMaxCols);
        EXPECT_LE(l.row + l.rows, kMaxRows);
        if (c.method == Method::Blocks) {
            EXPECT_LE(l.cols, kMaxBlockCols);
            EXPECT_LE(l.rows, kMaxBlockRows);
        }
        // Clamping must not go too far either: a layout of no columns or rows would satisfy the
        // upper bounds above and draw nothing.
        EXPECT_GT(l.cols, 0);
        EXPECT_GT(l.rows, 0);
    }
    // A cell size no font has counts as not known.
    EXPECT_EQ(ComputeLayout({80, 50, 999, 999}, Method::Kitty).cellWidth, kDefaultCellWidth);
}

TEST(ViewerLayout, A320x200ScreenHasTallPixelsAnd640x480SquareOnes) {
    struct Case {
        Mode mode;
        int across, down;
    };
    // 1600x1200 pixels: 320x200 pixels are 5x6, 640x480 ones 2.5x2.5
    // (2 or 3), 640x350 ones 2.5x3.4 (3 or 4).
    const Case cases[] = {
        {{320, 200, 256}, 5, 6},
        {{640, 480, 256}, 3, 3},
        {{640, 350, 16}, 3, 4},
    };
    for (const Case& c : cases) {
        auto [across, down] = PixelSize(c.mode);
        std::string what = std::to_string(c.mode.width) + "x" + std::to_string(c.mode.height);
        // One pixel of tolerance is needed because 2.5 or 3.4 target pixels cannot be drawn
        // evenly: a source pixel comes out as 2 or 3 wide depending on where it falls, and blended
        // edges are not counted.
        EXPECT_NEAR(across, c.across, 1) << what << ": one pixel drawn " << across << " wide";
        EXPECT_NEAR(down, c.down, 1) << what << ": one pixel drawn " << down << " tall";
    }
    // The tolerance above would let 6 wide and 6 tall pass for a 320x200 pixel, so the comparison
    // that matters, taller than wide, is made once more without it.
    auto [a320, d320] = PixelSize({320, 200, 256});
    EXPECT_GT(d320, a320) << "320x200 pixels must be taller than wide";
}

// Each target pixel is the mean of the source area under it, parts of
// pixels by their share, enlarging or reducing: a row of greys resampled.
TEST(ViewerLayout, PixelsAreResampledByTheAreaTheyCover) {
    struct Case {
        std::vector<uint8_t> source;
        std::vector<uint8_t> want;
    };
    // From 2 to 3, a target pixel covers two thirds of a source pixel; the middle one takes a
    // third from each side, (0 + 255) / 2 = 127.5, rounded up to 128. From 3 to 2, each covers one
    // and a half: (0 * 1 + 255 * 0.5) / 1.5 = 85.
    const Case cases[] = {
        {{0, 255}, {0, 128, 255}},              // 2 to 3: the middle straddles both
        {{0, 255}, {0, 0, 255, 255}},           // 2 to 4: each source pixel whole
        {{0, 255, 0}, {85, 85}},                // 3 to 2: two thirds and one third
        {{0, 30, 60, 90, 120, 150}, {30, 120}}, // 6 to 2: the mean of three
    };
    for (const Case& c : cases) {
        Image src = Painted(int(c.source.size()), 1, [&](int x, int, uint8_t* p) {
            p[0] = p[1] = p[2] = c.source[size_t(x)];
        });
        // This layout is filled in by hand, not by ComputeLayout, since that would choose its own
        // size; here the target must be exactly as many pixels as the row wants, one pixel high,
        // with the picture as large as its image.
        Layout l;
        l.imageWidth = l.pictureWidth = int(c.want.size());
        l.imageHeight = l.pictureHeight = 1;
        Image out = ScaleForPixels(src, l);
        std::vector<uint8_t> got;
        for (int x = 0; x < out.width; ++x)
            got.push_back(out.rgb[size_t(x) * 3]);
        EXPECT_EQ(got, c.want) << c.source.size() << " pixels to " << c.want.size();
    }
}

TEST(ViewerLayout, APictureOfAnotherSizeStandsCentredOnItsModesScreen) {
    Image small;
    small.width = 2;
    small.height = 2;
    // Twelve bytes are 2 x 2 pixels of three channels. The grey is not 0, so the picture can be
    // told from the black screen round it.
    small.rgb.assign(12, 200);
    Image s = PlaceOnScreen(small, Mode{4, 4, 256});
    ASSERT_EQ(s.width, 4);
    ASSERT_EQ(s.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The spare 4 - 2 = 2 pixels are split evenly, one on each side, which leaves columns
            // and rows 1 and 2 to the picture.
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(s.rgb[(size_t(y) * 4 + x) * 3], inside ? 200 : 0) << x << "," << y;
        }
    // Too large: scaled down whole, keeping its shape (8x2 into 4x4: 4x1).
    Image wide;
    wide.width = 8;
    wide.height = 2;
    wide.rgb.assign(48, 100);
    Image w = PlaceOnScreen(wide, Mode{4, 4, 256});
    // The width decides the scale, 4 / 8, so 2 rows become 1 and 4 x 1 pixels are lit. The picture
    // is one even grey, and a mean of equal values is that value, so the scaled pixels can be
    // counted as exactly 100.
    int lit = 0;
    for (size_t i = 0; i < w.rgb.size(); i += 3)
        lit += w.rgb[i] == 100;
    EXPECT_EQ(lit, 4);
}

TEST(ViewerLayout, WithoutAModeThePictureGetsTheSmallestScreenThatHoldsIt) {
    struct Case {
        int w, h;
        Mode mode;
    };
    // 330x200 is too wide for 320x200 by ten pixels and goes to the doubled 640x400. 2000x1000
    // shows what a large picture gets: its own width and the height that makes it 4:3, 2000 * 3 /
    // 4 = 1500.
    const Case cases[] = {
        {320, 200, {320, 200, 256}},     {100, 100, {320, 200, 256}},
        {640, 480, {640, 480, 256}},     {330, 200, {320 * 2, 400, 256}},
        {2000, 1000, {2000, 1500, 256}},
    };
    for (const Case& c : cases) {
        Image img;
        img.width = c.w;
        img.height = c.h;
        EXPECT_EQ(ModeForPicture(img), c.mode) << c.w << "x" << c.h;
    }
}

// --- Reading GIFs

Image Decoded(const std::vector<uint8_t>& bytes) {
    Image img;
    std::string error;
    // A check that ends the function at once cannot be used here, because GoogleTest's ASSERT
    // macros need a function that returns void. On failure the test goes on with whatever the
    // image holds, so callers that read pixels first ASSERT its size.
    EXPECT_TRUE(DecodeGif(bytes.data(), bytes.size(), img, error)) << error;
    return img;
}

gifmaker::Colour At(const Image& img, int x, int y) {
    // The place is not checked against the image: x and y must lie inside it, and a wrong pair
    // reads other pixels or past the end of the buffer.
    const uint8_t* p = &img.rgb[(size_t(y) * img.width + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(ViewerPicture, ReadsThePixelsAsTheFileHoldsThem) {
    gifmaker::Recipe recipe;
    recipe.width = 5;
    recipe.height = 11;
    // The last colour has three different channels, so red and blue swapped, or a channel taken
    // twice, would show; black and white would hide it.
    recipe.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {1, 2, 3}};
    // The index changes with each step across or down: (0,0) is 0, (1,0) is 7 % 4 = 3 and (0,1) is
    // 3 as well. A row put one place too high or low therefore differs in each of its pixels.
    recipe.pixel = [](int x, int y) { return (x * 7 + y * 3) % 4; };
    for (bool interlace : {false, true}) {
        // Only the order of rows in the file changes between the two turns, so both are held
        // against the same expected pixels. Eleven rows are enough for each of the four interlace
        // passes to carry some: 0 and 8, then 4, then 2, 6 and 10, then the odd ones.
        recipe.interlace = interlace;
        Image img = Decoded(gifmaker::Make(recipe));
        ASSERT_EQ(img.width, 5);
        ASSERT_EQ(img.height, 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 5; ++x) {
                gifmaker::Colour want = recipe.palette[size_t(recipe.pixel(x, y))],
                                 got = At(img, x, y);
                EXPECT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b)
                    << (interlace ? "interlaced " : "") << "pixel " << x << "," << y << " is "
                    << int(got.r) << "," << int(got.g) << "," << int(got.b);
            }
    }
}

TEST(ViewerPicture, TransparentPixelsAndTheScreenAroundTheImageAreBlack) {
    gifmaker::Recipe recipe;
    recipe.width = 2;
    recipe.height = 2;
    // The transparent entry is a dark grey on purpose. Were it black, a reader that ignored
    // transparency would give the same picture and pass.
    recipe.palette = {{9, 9, 9}, {255, 255, 255}};
    recipe.pixel = [](int x, int) { return x; };
    recipe.transparent = 0;
    recipe.screenWidth = 4;
    recipe.screenHeight = 3;
    recipe.left = 1;
    recipe.top = 1;
    Image img = Decoded(gifmaker::Make(recipe));
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The 2x2 image stands at (1,1), so it covers columns 1 and 2 of rows 1 and 2. Its
            // pixel index is its own x: screen column 1 has index 0, transparent, and column 2 has
            // index 1, white.
            bool white = x == 2 && y >= 1;
            EXPECT_EQ(At(img, x, y).r, white ? 255 : 0) << x << "," << y;
        }
}

// Bytes of a small good GIF, changed.
std::vector<uint8_t> Good() {
    // The palette stays at its two entries and no transparent index is set. The fixed offsets used
    // by the damaged files depend on that: more colours would lengthen the table and move the
    // image description away from byte 19.
    gifmaker::Recipe recipe;
    recipe.width = 16;
    recipe.height = 16;
    return gifmaker::Make(recipe);
}
std::vector<uint8_t> Cut(size_t keep) {
    auto b = Good();
    // Keep has to be below the file's length; a larger value would not cut but add zero bytes at
    // the end.
    b.resize(keep);
    return b;
}
std::vector<uint8_t> Poke(size_t at, std::vector<uint8_t> bytes) {
    auto b = Good();
    // Bytes are overwritten in place and the file keeps its length, so one field is wrong and
    // everything after it stays where it was. The copy does not check its end: at plus the number
    // of bytes must fit in the file.
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
}
// Offsets in a GIF with a global colour table of 2 entries: screen size at
// 6, flags at 10; the image descriptor (0x2C) at 19, its size at 24.
constexpr size_t kScreenSize = 6, kFlags = 10, kImageSize = 24;

TEST(ViewerPicture, DamagedFilesGiveAClearMessage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* errorHas;
    };
    const std::string text = "This is a text file, not a picture.\n";
    const Case cases[] = {
        {"an empty file", {}, "is empty"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "is not a GIF picture"},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, "is not a GIF picture"},
        {"the signature only", Cut(6), "is cut short"},
        {"cut in the screen description", Cut(9), "is cut short"},
        {"cut before the image", Cut(19), "is cut short"},
        {"cut in the image description", Cut(25), "is cut short"},
        {"cut in the pixels", Cut(Good().size() - 6), "is cut short"},
        {"a screen of 65535x65535", Poke(kScreenSize, {0xFF, 0xFF, 0xFF, 0xFF}), "is too large"},
        {"an image of 65535x65535", Poke(kImageSize, {0xFF, 0xFF, 0xFF, 0xFF}), "is too large"},
        {"an image of no size", Poke(kImageSize, {0, 0, 0, 0}), "an image of no size"},
        {"no colour table",
         [] {
             // The global table's flag cleared and its six bytes taken out.
             auto b = Good();
             b[kFlags] = 0;
             // The table lies after the 6 bytes of signature and 7 of screen description, from 13
             // up to 19: two colours of three bytes. Clearing the flag alone would leave those six
             // bytes to be read as the next record, and the file would fail for another reason
             // than the one tested.
             b.erase(b.begin() + 13, b.begin() + 19);
             return b;
         }(),
         "no colour table"},
        {"no image, only the end",
         [] {
             auto b = Good();
             // Nineteen bytes keep the header and the colour table and drop the image. The end
             // mark added next makes the file complete in form, so the reader has to notice that
             // no image came, not that the data ran out.
             b.resize(19);
             b.push_back(0x3B);
             return b;
         }(),
         "holds no picture"},
        {"an unknown record", Poke(19, {0x99}), "is damaged"},
        // The byte after the image description (no local colour table).
        {"an LZW minimum code size of 12", Poke(29, {12}), "an LZW minimum code size of 12"},
        {"an LZW minimum code size of 255", Poke(29, {255}), "an LZW minimum code size of 255"},
    };
    for (const Case& c : cases) {
        Image img;
        std::string error;
        // The buffer's exact size is passed, so a reader that steps past the end of a cut file
        // does so past the vector's own data, where a memory checker can see it.
        EXPECT_FALSE(DecodeGif(c.bytes.data(), c.bytes.size(), img, error))
            << c.name << " was read as a picture of " << img.width << "x" << img.height;
        EXPECT_NE(error.find(c.errorHas), std::string::npos)
            << c.name << ": \"" << error << "\" instead of \"" << c.errorHas << "\"";
    }
}

TEST(ViewerPicture, AMissingFileIsNamedWithTheReason) {
    Image img;
    std::string error;
    EXPECT_FALSE(LoadPicture("/nonexistent/MRV3.DAT", img, error));
    EXPECT_EQ(error, "/nonexistent/MRV3.DAT: No such file or directory");
    // The error string still holds the first message here, and the whole text is compared
    // afterwards: LoadPicture has to replace it, not add to it. A folder exists, so the reason
    // cannot come from a missing file and is given in the viewer's own words.
    EXPECT_FALSE(LoadPicture("/", img, error));
    EXPECT_EQ(error, "/: is not a GIF picture (not a regular file)");
}

// --- What the terminal answers

TEST(ViewerProbe, ReadsTheAnswersOfRealTerminals) {
    // The fence is the parser's return value: true once the answer to the last question, the
    // device attributes, is complete. "half an answer" lacks the final c and stays false, while
    // "tmux" answers nothing else and is still true, so a terminal that ignores the other
    // questions does not hold the viewer up.
    struct Case {
        const char* name;
        std::string replies;
        bool fence, sixel, kitty, truecolor;
        int cellW, cellH;
        Found cursor, alt;
    };
    const Case cases[] = {
        {"xterm vt340",
         "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?25;1$y\x1b[?1049;2$y\x1b[?63;1;2;4;6;9;15;16;22;28c",
         true, true, false, true, 0, 0, Found::Set, Found::Reset},
        {"plain xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", true, false, false, false, 0, 0,
         Found::Unknown, Found::Unknown},
        {"kitty",
         "\x1b_Gi=31;OK\x1b\\\x1bP1$r48:2:1:2:3m\x1b\\\x1b[6;20;10t\x1b[?1049;1$y\x1b[?62;c", true,
         false, true, true, 10, 20, Found::Unknown, Found::Set},
        {"tmux", "\x1b[?1;2c", true, false, false, false, 0, 0, Found::Unknown, Found::Unknown},
        {"nothing yet", "", false, false, false, false, 0, 0, Found::Unknown, Found::Unknown},
        {"half an answer", "\x1b[?63;1;4", false, false, false, false, 0, 0, Found::Unknown,
         Found::Unknown},
        {"keys typed meanwhile", "ab\x1b[A\x1b[?62;4c", true, true, false, false, 0, 0,
         Found::Unknown, Found::Unknown},
        {"a kitty error", "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62;c", true, false, false, false, 0,
         0, Found::Unknown, Found::Unknown},
        {"a refused SGR read-back", "\x1bP0$r\x1b\\\x1b[?62;c", true, false, false, false, 0, 0,
         Found::Unknown, Found::Unknown},
        {"a sixel limit", "\x1b[?2;0;1000;800S\x1b[?63;4c", true, true, false, false, 0, 0,
         Found::Unknown, Found::Unknown},
        // The reader's form of the read-back, which the viewer once missed.
        {"semicolons", "\x1bP1$r0;48;2;1;2;3m\x1b\\\x1b[?62;c", true, false, false, true, 0, 0,
         Found::Unknown, Found::Unknown},
        {"4 as the class, not an attribute", "\x1b[?4;1c", true, false, false, false, 0, 0,
         Found::Unknown, Found::Unknown},
    };
    for (const Case& c : cases) {
        // A new Probe for each row matters, as the parser adds what it finds to the one it is
        // given; a sixel found in one row would still be set in the next.
        Probe p;
        EXPECT_EQ(ParseProbeReplies(c.replies, term::ProbeRound{}, p), c.fence) << c.name;
        EXPECT_EQ(p.sixel, c.sixel) << c.name;
        EXPECT_EQ(p.kitty, c.kitty) << c.name;
        EXPECT_EQ(p.colour == term::ReadBack::True, c.truecolor) << c.name;
        EXPECT_EQ(p.cellWidth, c.cellW) << c.name;
        EXPECT_EQ(p.cellHeight, c.cellH) << c.name;
        EXPECT_EQ(p.modes.cursor, c.cursor) << c.name;
        EXPECT_EQ(p.modes.altScreen, c.alt) << c.name;
    }
    Probe limited;
    // After the item and the status 0 come width and height, in that order: 1000 and 800. They
    // differ so that a mix-up of the two would show.
    ParseProbeReplies("\x1b[?2;0;1000;800S\x1b[?63;4c", term::ProbeRound{}, limited);
    EXPECT_EQ(limited.sixelMaxWidth, 1000);
    EXPECT_EQ(limited.sixelMaxHeight, 800);
    Probe refused; // status 3: the request failed
    ParseProbeReplies("\x1b[?2;3;0S\x1b[?63;4c", term::ProbeRound{}, refused);
    EXPECT_EQ(refused.sixelMaxWidth, 0);
}

TEST(ViewerProbe, AnEightBitTerminalIsToldByTheCursorAfterTheUtf8Character) {
    // The character asked about is two bytes in UTF-8. A UTF-8 terminal draws one cell and reports
    // column 2; an 8-bit one draws a cell for each byte and reports column 3. The row has to be
    // the one the question moved to, 2, or the report says nothing about the character.
    struct Case {
        const char* replies;
        term::Charset set;
    } cases[] = {
        {"\x1b[2;3R\x1b[?64;1;2c", term::Charset::EightBit}, // xterm in the C locale
        {"\x1b[2;2R\x1b[?64;1;2c", term::Charset::Utf8},     // a UTF-8 terminal
        {"\x1b[?64;1;2c", term::Charset::Unknown},           // no position report
        {"\x1b[3;3R\x1b[?64;1;2c", term::Charset::Unknown},  // another row
    };
    Probe first;
    for (const Case& c : cases) {
        Probe p;
        // The replies are printed from their second byte on, which leaves out the leading escape
        // so that a failure message does not act on the developer's own terminal.
        EXPECT_TRUE(ParseProbeReplies(c.replies, DrawingRound(first, true), p)) << c.replies + 1;
        EXPECT_EQ(int(p.charset), int(c.set)) << c.replies + 1;
    }
    EXPECT_EQ(DrawingRound(first, false).Questions().find("\x1b[6n"), std::string::npos)
        << "a UTF-8 locale asks nothing new";
    std::string q = DrawingRound(first, true).Questions();
    EXPECT_NE(q.find("\x1b[2;1H\xC3\xA9\x1b[6n"), std::string::npos) << q;
    // Three bytes from the end means that this question closes the string. Its answer is taken as
    // the end of the round, so a question placed after it could be answered too late to be read.
    EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "the device attributes still come last";
}

TEST(ViewerProbe, PicksPixelsWhereTheTerminalHasThemAndBlocksInTmux) {
    // The method and the colours follow the kit's one rule (its own table
    // is in the terminal host's tests): the answer read back counts, and
    // TERM=xterm alone is 16 colours for the viewer as for the reader.
    auto env = [](const char* t, const char* ct) {
        term::Environment e;
        e.term = t;
        e.colorterm = ct;
        return e;
    };
    // None is left as made and stands for a terminal that answered nothing useful; with it the
    // choice rests on the environment alone.
    Probe sixel, kitty, none;
    sixel.sixel = true;
    kitty.kitty = true;
    term::Environment xterm = env("xterm", ""), tmux = env("tmux-256color", "");
    tmux.tmux = true;
    EXPECT_EQ(ChooseMethod(sixel, xterm), Method::Sixel);
    EXPECT_EQ(ChooseMethod(kitty, xterm), Method::Kitty);
    EXPECT_EQ(ChooseMethod(none, xterm), Method::Blocks);
    // The probe says sixel and the answer is still blocks: running in tmux outweighs what was read
    // back, for both image methods.
    EXPECT_EQ(ChooseMethod(sixel, tmux), Method::Blocks);
    EXPECT_EQ(ChooseMethod(kitty, tmux), Method::Blocks);

    Probe rgb, mlterm;
    rgb.colour = term::ReadBack::True;
    // TERM=mlterm names no number of colours, so it is the answer read back that gives 256 here.
    // The same applies to the row above, where plain xterm would otherwise count as 16.
    mlterm.colour = term::ReadBack::Indexed256;
    EXPECT_EQ(ChooseColours(rgb, env("xterm", "")), Colours::Truecolor);
    EXPECT_EQ(ChooseColours(mlterm, env("mlterm", "")), Colours::Indexed256);
    EXPECT_EQ(ChooseColours(none, env("xterm-256color", "truecolor")), Colours::Truecolor);
    EXPECT_EQ(ChooseColours(none, env("xterm-direct", "")), Colours::Truecolor);
    EXPECT_EQ(ChooseColours(none, env("tmux-256color", "")), Colours::Indexed256);
    EXPECT_EQ(ChooseColours(none, env("xterm", "")), Colours::Indexed16);
    EXPECT_EQ(ChooseColours(none, env("", "")), Colours::Indexed16);
}

// Where the kernel says 0x0, the first round asks the size, and its cursor
// position report is the size's answer; the second round's, the UTF-8
// question's.
TEST(ViewerProbe, AWindowOfNoSizeIsAskedItsSize) {
    EXPECT_EQ(ModeRound(false).Questions().find("\x1b[6n"), std::string::npos);
    std::string q = ModeRound(true).Questions();
    EXPECT_NE(q.find(term::kAskSize), std::string::npos) << testing::PrintToString(q);
    EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "the device attributes still come last";
    Probe p;
    // A cursor position report looks alike in both rounds, so the probe has to be marked before
    // the replies are parsed. The report gives the row first: 50;80 is 50 rows and 80 columns.
    p.sizeAsked = true;
    EXPECT_TRUE(ParseProbeReplies("\x1b[50;80R\x1b[?62;c", ModeRound(true), p));
    EXPECT_EQ(p.size.cols, 80);
    EXPECT_EQ(p.size.rows, 50);
    EXPECT_EQ(int(p.charset), int(term::Charset::Unknown));
    // The same probe goes in as the first round's findings and comes out with the second's. Its
    // report of row 2, column 3 must settle the character set and leave the 50 rows as they are.
    EXPECT_TRUE(ParseProbeReplies("\x1b[2;3R\x1b[?62;c", DrawingRound(p, true), p));
    EXPECT_EQ(p.size.rows, 50) << "the second round's report is not the size's";
    EXPECT_EQ(int(p.charset), int(term::Charset::EightBit)) << "the second round's report";
}

TEST(ViewerProbe, GivesBackEachModeAsItWasFound) {
    FoundModes unknown, reader, tracking;
    // The reader hands over on its own screen with the cursor hidden.
    reader.altScreen = Found::Set;
    reader.cursor = Found::Reset;
    reader.mouseClick = reader.mouseSgr = Found::Reset;
    tracking.mouseMove = tracking.mouseSgr = Found::Set;
    // The optional fields have three meanings: true for a mode switched on, false for one switched
    // off, and empty for a mode the sequence does not mention. altOn is about the sequence sent at
    // the start, the others about the one that undoes it.
    struct Case {
        const char* name;
        FoundModes found;
        bool kitty;
        std::optional<bool> altOn, altAfter, cursorAfter, moveAfter, sgrAfter;
        bool deletesImages;
    };
    // On the reader's screen the viewer neither enters nor leaves the alternate screen and does
    // not show the cursor again, since the reader had both that way. Where nothing is known the
    // undo takes the usual state: main screen, cursor shown, mouse off.
    const Case cases[] = {
        {"nothing known", unknown, false, true, false, true, false, false, false},
        {"the reader's screen", reader, false, std::nullopt, std::nullopt, std::nullopt, false,
         false, false},
        {"mouse tracking on", tracking, false, true, false, true, true, true, false},
        {"kitty images drawn", unknown, true, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        ModeSequences m = ModeChanges(c.found, c.kitty);
        EXPECT_EQ(DecModeIn(m.on, 1049), c.altOn) << c.name << ": " << testing::PrintToString(m.on);
        EXPECT_EQ(DecModeIn(m.on, 25), std::optional(false)) << c.name;
        EXPECT_EQ(DecModeIn(m.on, 1000), std::optional(true)) << c.name;
        EXPECT_EQ(DecModeIn(m.undo, 1049), c.altAfter)
            << c.name << ": " << testing::PrintToString(m.undo);
        EXPECT_EQ(DecModeIn(m.undo, 25), c.cursorAfter) << c.name;
        EXPECT_EQ(DecModeIn(m.undo, 1000), std::optional(false)) << c.name;
        EXPECT_EQ(DecModeIn(m.undo, 1003), c.moveAfter) << c.name;
        EXPECT_EQ(DecModeIn(m.undo, 1006), c.sgrAfter) << c.name;
        EXPECT_EQ(m.undo.find("\x1b_Ga=d") != std::string::npos, c.deletesImages) << c.name;
        // Clearing is expected in each row, also where the alternate screen is kept: there nothing
        // else would take the picture away before the reader draws again.
        EXPECT_NE(m.undo.find("\x1b[2J"), std::string::npos)
            << c.name << ": the screen is not cleared";
    }
}

// --- What ends the picture

TEST(ViewerInput, AKeyOrAPressEndsTheAnswersOfTheTerminalDoNot) {
    // Ended is the state straight after the bytes, timeoutEnds the state once the wait for more
    // has run out. They differ for a lone Esc or Alt+[, which could be the start of a longer
    // sequence. releasePending means that a press has ended the picture and its release is still
    // to come, which would otherwise reach the next program.
    struct Case {
        const char* name;
        std::string bytes;
        bool ended, timeoutEnds, releasePending;
    };
    // In the X10 rows each value has 32 added: a space is button 0, # is 35 and so 3, a release,
    // and ! is column or row 1. In the SGR form the last letter tells press (M) from release (m),
    // and 32 added to the button marks motion, so 35 is a move with no button held.
    const Case cases[] = {
        {"a letter", "x", true, true, false},
        {"Enter", "\r", true, true, false},
        {"Ctrl+Z", "\x1a", true, true, false},
        {"a lone Esc, after the pause", "\x1b", false, true, false},
        {"an arrow key", "\x1b[A", true, true, false},
        {"an arrow in application mode", "\x1bOA", true, true, false},
        {"F5", "\x1b[15~", true, true, false},
        {"Alt+x", "\x1bx", true, true, false},
        {"a left press", "\x1b[<0;10;5M", true, true, true},
        {"a right press and its release", "\x1b[<2;10;5M\x1b[<2;10;5m", true, true, false},
        {"a release alone", "\x1b[<0;10;5m", false, false, false},
        {"a move", "\x1b[<35;10;5M", false, false, false},
        {"a drag", "\x1b[<32;10;5M", false, false, false},
        {"the wheel", "\x1b[<64;10;5M\x1b[<65;10;5M", false, false, false},
        {"an X10 press", "\x1b[M !!", true, true, true},
        {"an X10 release", "\x1b[M#!!", false, false, false},
        {"late device attributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, false, false},
        {"late secondary attributes", "\x1b[>41;379;0c", false, false, false},
        {"a late mode report", "\x1b[?1049;2$y", false, false, false},
        {"a late cell size", "\x1b[6;13;6t", false, false, false},
        {"a late kitty answer", "\x1b_Gi=31;OK\x1b\\", false, false, false},
        {"a late SGR read-back", "\x1bP1$r0;48:2::1:2:3m\x1b\\", false, false, false},
        {"an OSC answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", false, false, false},
        {"the cursor position asked on row 2", "\x1b[2;3R", false, false, false},
        {"Alt+F3, not a position", "\x1b[1;3R", true, true, false},
        {"an answer, then a key",
         "\x1b[?62;c"
         "q",
         true, true, false},
        {"a long sequence", "\x1b[" + std::string(100, '1') + "A", true, true, false},
        // The sixel geometry answers that ended the picture at once.
        {"konsole's sixel geometry", "\x1b[?2;0;16384;16384S", false, false, false},
        {"foot's sixel geometry", "\x1b[?2;0;720;900S", false, false, false},
        {"mlterm's sixel geometry", "\x1b[?1;3;0S", false, false, false},
        {"any reply with a private marker", "\x1b[=1;2x\x1b[>0q", false, false, false},
        {"a PM and an SOS string", "\x1b^p\x1b\\\x1bXs\x1b\\", false, false, false},
        {"a kitty key's release", "\x1b[97;1:3u\x1b[1;1:3A", false, false, false},
        {"a kitty key's repeat", "\x1b[1;1:2B", true, true, false},
        {"urxvt's plain motion (32)", "\x1b[<32;10;5M", false, false, false},
        // Typed: ESC and a string's letter, nothing after it.
        {"Alt+Shift+P", "\x1bP", false, true, false},
        {"Alt+]", "\x1b]", false, true, false},
        {"Alt+_", "\x1b_", false, true, false},
        {"Alt+Shift+X", "\x1bX", false, true, false},
        {"Alt+^", "\x1b^", false, true, false},
        {"Alt+] and a key typed fast", "\x1b]x", false, true, false},
        {"Alt+[", "\x1b[", false, true, false},
    };
    for (const Case& c : cases) {
        // The bytes are cut in two at each place, both ends included, where one part is empty. The
        // outcome must not depend on how reads happen to divide a sequence. Both parts arrive at
        // time 0, so no wait can run out between them.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            InputScanner s;
            s.Feed(c.bytes.data(), split, 0);
            s.Feed(c.bytes.data() + split, c.bytes.size() - split, 0);
            EXPECT_EQ(s.Ended(), c.ended) << c.name << ", split at " << split;
            EXPECT_EQ(s.ReleasePending(), c.releasePending) << c.name << ", split at " << split;
            // Every wait runs out.
            s.Timeout(::term::InputTokenizer::kSequenceTimeoutMs);
            // After the pause nothing may be left half read, whatever the sequence was; a scanner
            // still waiting here would swallow the next byte as its continuation.
            EXPECT_FALSE(s.Midway()) << c.name << ", split at " << split;
            EXPECT_EQ(s.Ended(), c.timeoutEnds) << c.name << " after the pause, split at " << split;
        }
    }
}

// Over SSH the bytes of one key can come apart: the viewer waits for the
// rest of a sequence as long as the reader does, so that its tail does not
// reach the reader as keys after the viewer has gone.
TEST(ViewerInput, EscWaitsAsLongAsTheReadersOverSsh) {
    const char* saved = std::getenv("SSH_CONNECTION");
    // The value is copied at once because the pointer from getenv may no longer hold it after
    // setenv or unsetenv changes the variable.
    std::string keep = saved ? saved : "";
    for (bool ssh : {false, true}) {
        if (ssh)
            setenv("SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22", 1);
        else
            unsetenv("SSH_CONNECTION");
        // The scanner has to be made after the variable is set: its waiting time is chosen here,
        // and the two turns of the loop differ in nothing else.
        InputScanner s = InputScanner::ForSession();
        s.Feed("\x1b", 1, 0);
        // 120 ms lies between the two waits. Locally it is long enough for the Esc to count as a
        // key; over SSH the scanner is still midway, and the two bytes fed next complete an arrow.
        s.Timeout(120);
        EXPECT_EQ(s.Ended(), !ssh) << (ssh ? "over SSH" : "locally") << ": Esc at 120 ms";
        EXPECT_EQ(s.Midway(), ssh) << (ssh ? "over SSH" : "locally");
        s.Feed("[A", 2, 120);
        EXPECT_TRUE(s.Ended());
        EXPECT_FALSE(s.Midway()) << "the arrow's tail is read with it";
    }
    // The loop uses only checks that let the test go on, so this is reached after a failure too.
    // Leaving early would keep the changed variable for the tests that run later in the same
    // process.
    if (saved)
        setenv("SSH_CONNECTION", keep.c_str(), 1);
    else
        unsetenv("SSH_CONNECTION");
}

// --- Drawing

TEST(ViewerDraw, EachMethodDrawsThePictureInItsOwnForm) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    TerminalSize term{40, 20, 8, 16};
    struct Case {
        Method method;
        Colours colours;
        const char* has;
        const char* what;
    };
    const Case cases[] = {
        {Method::Blocks, Colours::Truecolor, "\x1b[38;2;", "24-bit colours"},
        {Method::Blocks, Colours::Indexed256, "\x1b[38;5;", "256 colours"},
        {Method::Sixel, Colours::Truecolor, "\x1bP", "a sixel image"},
        {Method::Kitty, Colours::Truecolor, "\x1b_G", "a kitty image"},
    };
    for (const Case& c : cases) {
        Layout l;
        std::string out = Render(img, term, c.method, c.colours, &l);
        EXPECT_NE(out.find(c.has), std::string::npos)
            << c.what << " missing from " << out.size() << " bytes";
        // Placed at the layout's first cell, black around it, colours reset at the end.
        std::string first =
            "\x1b[" + std::to_string(l.row + 1) + ";" + std::to_string(l.col + 1) + "H";
        EXPECT_NE(out.find(first), std::string::npos)
            << c.what << ": not placed at " << first.substr(1);
        // The 14 bytes are 3 for the cursor move, 3 for the colour reset and 8 for the end of the
        // synchronised update. That end has to come last, or the terminal could show the drawing
        // before it is finished.
        EXPECT_EQ(out.substr(out.size() - 14), "\x1b[H\x1b[m\x1b[?2026l")
            << c.what << ": the cursor to the top-left, the colours reset";
        EXPECT_EQ(out.find('\n'), std::string::npos) << c.what << ": a line feed could scroll";
    }
}

// The VGA screen around the picture: every cell of the terminal written
// black before the picture (but those blocks draw themselves), in 24-bit
// black where the colours are 24-bit (a terminal's palette black is often
// grey or navy), and no erase, which a terminal without bce fills with its
// own background.
TEST(ViewerDraw, TheSurroundIsEveryCellWrittenBlack) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    TerminalSize term{40, 20, 8, 16};
    struct Case {
        Method method;
        Colours colours;
        const char* black;
    };
    const Case cases[] = {
        {Method::Blocks, Colours::Truecolor, "\x1b[48;2;0;0;0m"},
        {Method::Blocks, Colours::Indexed256, "\x1b[40m"},
        {Method::Blocks, Colours::Indexed16, "\x1b[40m"},
        {Method::Sixel, Colours::Truecolor, "\x1b[48;2;0;0;0m"},
        {Method::Sixel, Colours::Indexed256, "\x1b[40m"},
        {Method::Kitty, Colours::Truecolor, "\x1b[48;2;0;0;0m"},
    };
    // A terminal wider than the blocks' 4:3 area, so that they leave black
    // on both sides too.
    TerminalSize wide{60, 20, 8, 16};
    for (const Case& c : cases) {
        const bool blocks = c.method == Method::Blocks;
        Layout l;
        std::string out = Render(img, blocks ? wide : term, c.method, c.colours, &l);
        std::string want = std::string("\x1b[?2026h\x1b[m") + c.black;
        // Appends to the expected text what one run of black looks like: a move to its first cell,
        // then n spaces. Rows and columns count from 0 here and from 1 on the terminal, hence the
        // added ones.
        auto blanks = [&](int row, int col, int n) {
            want += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H" +
                    std::string(size_t(n), ' ');
        };
        // Only the columns depend on which terminal is used; both are 20 rows high, so the loop
        // below can take its rows from the narrower one.
        const int cols = blocks ? wide.cols : term.cols;
        for (int row = 0; row < term.rows; ++row) {
            // For an image the surround is written over whole rows, those under the picture too,
            // as the image is drawn on top. Blocks write their own cells, so on their rows only
            // the parts left and right of the picture are blanked.
            if (!blocks || row < l.row || row >= l.row + l.rows) {
                blanks(row, 0, cols);
                continue;
            }
            // With no margin on the left the expected text would hold a move and no spaces. The
            // wider terminal is there to prevent that: 320 pixels of height give about 427 of
            // width, well within its 480.
            ASSERT_GT(l.col, 0);
            blanks(row, 0, l.col);
            blanks(row, l.col + l.cols, cols - l.col - l.cols);
        }
        // Comparing the start of the output, not searching in it, also fixes the order: the black
        // is complete before the first byte of the picture.
        EXPECT_EQ(out.substr(0, want.size()), want)
            << "method " << int(c.method) << ", colours " << int(c.colours);
        for (const char* erase : {"\x1b[2J", "\x1b[J", "\x1b[K", "\x1b[0K", "\x1b[X"})
            EXPECT_EQ(out.find(erase), std::string::npos)
                << "method " << int(c.method) << ", colours " << int(c.colours) << " erases with "
                << erase + 1;
    }
}

// The surround of a terminal that claims more cells than the viewer draws
// covers the cells it draws in, no more.
TEST(ViewerDraw, TheSurroundOfAHugeTerminalIsBounded) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    std::string out =
        Render(img, TerminalSize{65535, 65535, 0, 0}, Method::Blocks, Colours::Indexed16);
    // At one space a cell the surround alone may take kMaxCols * kMaxRows bytes; as much again is
    // left for the cursor moves and the blocks. The claimed 65535 x 65535 cells would need over
    // four thousand million.
    EXPECT_LT(out.size(), size_t(kMaxCols) * kMaxRows * 2);
    EXPECT_NE(out.find("\x1b[" + std::to_string(kMaxRows) + ";1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[" + std::to_string(kMaxRows + 1) + ";1H"), std::string::npos);
}

TEST(ViewerDraw, BlocksForAnEightBitTerminalAreSingleBytes) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    for (Colours colours : {Colours::Truecolor, Colours::Indexed256, Colours::Indexed16}) {
        std::string out =
            Render(img, TerminalSize{40, 20, 8, 16}, Method::Blocks, colours, nullptr, true);
        // Ends as the place of the first byte above ASCII, or as the length of the output if there
        // is none, so the message can name the byte that broke the rule.
        size_t high = 0;
        while (high < out.size() && uint8_t(out[high]) < 0x80)
            ++high;
        EXPECT_EQ(high, out.size())
            << "byte " << high << " of " << out.size() << " is not ASCII: a UTF-8 symbol";
        EXPECT_NE(out.find("\x1b[4"), std::string::npos) << "no colours drawn";
    }
}

// The Linux console's font has of the block glyphs only the half and full
// blocks and the shades (the others are replacement squares), and its SGR
// 90-97 leave intensity on for 30-37: a picture there is those glyphs only,
// every foreground with its own intensity.
TEST(ViewerDraw, BlocksOnTheLinuxConsoleUseOnlyItsGlyphsAndColours) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    Layout l;
    std::string out = Render(img, TerminalSize{80, 50, 8, 16}, Method::Blocks, Colours::Indexed16,
                             &l, false, true);
    const std::string allowed[] = {"\u2580", "\u2584", "\u2588", "\u2591", "\u2592", "\u2593"};
    int glyphs = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (uint8_t(out[i]) < 0x80) continue;
        // The allowed glyphs are three bytes each in UTF-8, so three are taken together, and the
        // loop skips the other two after a match.
        std::string g = out.substr(i, 3);
        bool ok = false;
        for (const std::string& a : allowed)
            ok = ok || g == a;
        ASSERT_TRUE(ok) << "a glyph the console's font lacks: " << testing::PrintToString(g);
        ++glyphs;
        i += 2;
    }
    EXPECT_GT(glyphs, 100) << "the picture is drawn in blocks";
    std::set<std::string> colours;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (out[end] != 'm') continue;
        // A semicolon on both sides lets each parameter be searched for as a whole or by its
        // beginning: 1;31 becomes ;1;31; and then ;9 finds 90 to 97 without also matching the 9 in
        // 39.
        std::string params = ";" + out.substr(at + 2, end - at - 2) + ";";
        for (const char* never : {";9", ";10", ";38;", ";48;"})
            ASSERT_EQ(params.find(never), std::string::npos) << testing::PrintToString(params);
        for (size_t p = params.find(";3"); p != std::string::npos; p = params.find(";3", p + 1)) {
            // This has to stop the test, because the lines below step back from p: a foreground as
            // the first parameter has p at 0, and p - 2 would wrap round to a huge number.
            ASSERT_GE(p, 2u) << "a foreground without its intensity: " << params;
            std::string before = params.substr(0, p);
            EXPECT_TRUE(before.size() >= 2 && (before.substr(before.size() - 2) == ";1" ||
                                               before.substr(before.size() - 3) == ";22"))
                << "a foreground without its intensity: " << params;
            // Five characters hold the intensity with its colour in both forms: ;1;31; gives
            // ";1;31" and ;22;31; gives "22;31". Bright and normal red are thus counted as two
            // colours.
            colours.insert(params.substr(p - 2, 5));
        }
    }
    EXPECT_GE(colours.size(), 6u) << "the plasma in few colours";
}

// Plain output (the smoke test's reference drawing): blocks with every row
// placed, no relative cursor move, no repeat, no erase.
TEST(ViewerDraw, PlainBlocksPlaceEveryRow) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(64, 40, 256)));
    Layout l;
    TerminalSize term{100, 50, 8, 16};
    // The last three arguments are the 8-bit terminal, the Linux console and plain output; only
    // the last is on here.
    std::string out =
        Render(img, term, Method::Blocks, Colours::Indexed256, &l, false, false, true);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        // The question mark is passed over with the digits so that private modes such as ?2026 are
        // read to their final letter. That letter decides: colours, absolute moves and modes may
        // pass, while a relative move, a repeat or an erase ends in another one.
        size_t end = out.find_first_not_of("0123456789;?", at + 2);
        EXPECT_TRUE(out[end] == 'm' || out[end] == 'H' || out[end] == 'h' || out[end] == 'l')
            << "a shortcut: " << testing::PrintToString(out.substr(at, end - at + 1));
    }
    for (int row = 0; row < l.rows; ++row) {
        std::string place =
            "\x1b[" + std::to_string(l.row + row + 1) + ";" + std::to_string(l.col + 1) + "H";
        EXPECT_NE(out.find(place), std::string::npos) << "row " << row << " not placed";
    }
}

TEST(ViewerDraw, APictureWhoseRowsAreNotAMultipleOfFourBytesIsNotSheared) {
    // 322 pixels a row (966 bytes): red on the left, blue on the right.
    Image img = Painted(322, 200, [](int x, int, uint8_t* p) {
        // A row of 966 bytes is 2 over a multiple of four. A drawing that took rows as padded to
        // 968 would slip 2 bytes further with each one, 398 bytes by the last of the 200, which is
        // why the last row is the one examined.
        p[0] = x < 322 / 2 ? 255 : 0;
        p[2] = x < 322 / 2 ? 0 : 255;
    });
    Layout l;
    std::string out =
        Render(img, TerminalSize{40, 20, 10, 20}, Method::Blocks, Colours::Truecolor, &l);
    // The last row (after the last move to the next row): its first colour
    // red, its last blue.
    size_t at = out.rfind("\r\x1b[B");
    ASSERT_NE(at, std::string::npos);
    std::string row = out.substr(at + 4);
    // The first 24-bit colour is found from the front by its 2; and the last from the back. The
    // latter search begins at a semicolon, so one is added before the nine characters of the
    // colour are compared.
    size_t first = row.find("2;"), final = row.rfind(";2;");
    ASSERT_NE(first, std::string::npos) << "no 24-bit colour in the last row";
    EXPECT_EQ(row.substr(first, 9), "2;255;0;0") << "the last row starts " << row.substr(0, 40);
    EXPECT_EQ(row.substr(final + 1, 9), "2;0;0;255") << "the last row ends " << row.substr(final);
}

TEST(ViewerDraw, AKittyImageArrivesWholeInPiecesWithTheLastOneMarked) {
    Image img = Decoded(gifmaker::Make(gifmaker::Plasma(320, 200, 256)));
    Layout l;
    std::string out =
        Render(img, TerminalSize{80, 25, 10, 20}, Method::Kitty, Colours::Truecolor, &l);
    std::vector<std::string> pieces;
    // Each turn takes one piece and goes on after the two bytes that end it, so a piece cannot be
    // found twice.
    for (size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
        size_t end = out.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos) << "a piece without its end";
        pieces.push_back(out.substr(at + 3, end - at - 3));
        at = end + 2;
    }
    ASSERT_GT(pieces.size(), 1u) << "expected the image in several pieces";
    std::string keys = pieces[0].substr(0, pieces[0].find(';'));
    std::string want = "a=T,f=24,o=z,q=2,C=1,s=" + std::to_string(l.imageWidth) +
                       ",v=" + std::to_string(l.imageHeight) + ",c=" + std::to_string(l.cols) +
                       ",r=" + std::to_string(l.rows) + ",m=1";
    // The keys are compared as a whole, order included. They tell the terminal to show the image
    // at once, that it is 24-bit and packed with zlib, to send no answer and to leave the cursor
    // alone; an answer would otherwise arrive as input while the viewer waits for a key.
    EXPECT_EQ(keys, want);
    std::string data;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        size_t semi = p.find(';');
        if (i > 0) {
            // Pieces after the first carry only the mark that says whether more follow. A 0 too
            // early would have the terminal draw a part of the image, and none at the end would
            // leave it waiting.
            EXPECT_EQ(p.substr(0, semi), i + 1 < pieces.size() ? "m=1" : "m=0") << "piece " << i;
        }
        EXPECT_LE(p.size() - semi - 1, 4096u) << "piece " << i;
        // The pieces are joined before decoding, as they are parts of one base64 text holding one
        // packed stream.
        data += p.substr(semi + 1);
    }
    gsize packedSize = 0;
    guchar* packed = g_base64_decode(data.c_str(), &packedSize);
    // One byte more than the image needs is provided, so that data too long by a byte shows as a
    // wrong size and does not just fit. Size goes in as the room available and comes back as the
    // number of bytes unpacked.
    std::vector<Bytef> pixels(size_t(l.imageWidth) * l.imageHeight * 3 + 1);
    uLongf size = uLongf(pixels.size());
    EXPECT_EQ(uncompress(pixels.data(), &size, packed, uLong(packedSize)), Z_OK);
    EXPECT_EQ(size, uLongf(pixels.size() - 1))
        << "pixels sent for a " << l.imageWidth << "x" << l.imageHeight << " image";
    // GLib allocated the decoded bytes, so they go back to GLib. The checks since then do not
    // leave the test on failure, so this is reached either way.
    g_free(packed);
}

} // namespace
