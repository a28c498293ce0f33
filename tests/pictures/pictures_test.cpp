// Each picture of the gallery is a GIF the viewer can show in the mode its
// menu label promises: the right size, a 16-colour palette where the label
// says 16 colours, a real picture rather than a blank; and painting it again
// gives the same file.
#include "program/menu/tables.h"
#include "tests/support/terminal/run.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace program;

namespace {

struct Mode {
    std::string file;
    int width, height, colours;
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.file << " " << m.width << "x" << m.height << "x" << m.colours;
}

// "640x480x16" at the start of a label, after its leading spaces.
Mode ParseMode(const std::string& file, const std::string& label) {
    Mode m{file, 0, 0, 0};
    std::sscanf(label.c_str(), " %dx%dx%d", &m.width, &m.height, &m.colours);
    return m;
}

// The eight pictures of the "Feature VGA Art" menu in the modes their labels
// name, and the closing picture, shown as 320x200 in 256 colours.
std::vector<Mode> Gallery() {
    std::vector<Mode> modes;
    for (int k = 0; k < 8; ++k)
        modes.push_back(ParseMode("MRV" + std::to_string(k + 3) + ".DAT", SELStrings[2][k]));
    modes.push_back({"MRV11.DAT", 320, 200, 256});
    return modes;
}

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct Gif {
    int width = 0, height = 0, colours = 0, images = 0;
    bool fullFrame = false;
    std::vector<unsigned char> pixels;
    std::string error;
};

Gif Load(const std::string& path) {
    Gif g;
    int err = 0;
    GifFileType* f = DGifOpenFileName(path.c_str(), &err);
    if (!f) {
        g.error = std::string("cannot open: ") + GifErrorString(err);
        return g;
    }
    if (DGifSlurp(f) != GIF_OK) {
        g.error = std::string("cannot read: ") + GifErrorString(f->Error);
    } else {
        g.width = f->SWidth;
        g.height = f->SHeight;
        g.colours = f->SColorMap ? f->SColorMap->ColorCount : 0;
        g.images = f->ImageCount;
        if (f->ImageCount > 0) {
            const SavedImage& im = f->SavedImages[0];
            g.fullFrame = im.ImageDesc.Left == 0 && im.ImageDesc.Top == 0 &&
                          im.ImageDesc.Width == f->SWidth && im.ImageDesc.Height == f->SHeight &&
                          !im.ImageDesc.ColorMap;
            if (g.fullFrame)
                g.pixels.assign(im.RasterBits, im.RasterBits + size_t(im.ImageDesc.Width) *
                                                                   size_t(im.ImageDesc.Height));
        }
    }
    DGifCloseFile(f, &err);
    return g;
}

class GalleryPicture : public testing::TestWithParam<Mode> {
  protected:
    std::string Built() const { return std::string(MRV_MAGAZINE_DIR) + "/" + GetParam().file; }
};

TEST_P(GalleryPicture, IsOneFullFrameGifOfItsModeAndPaletteSize) {
    const Mode& m = GetParam();
    ASSERT_GT(m.width, 0) << "no mode in the menu label for " << m.file;
    Gif g = Load(Built());
    ASSERT_EQ(g.error, "") << m.file;
    EXPECT_EQ(g.width, m.width) << m.file;
    EXPECT_EQ(g.height, m.height) << m.file;
    EXPECT_EQ(g.colours, m.colours) << m.file << " has a palette of " << g.colours << " colours";
    EXPECT_EQ(g.images, 1) << m.file;
    ASSERT_TRUE(g.fullFrame) << m.file
                             << ": the image does not fill the screen with the global palette";
    for (size_t i = 0; i < g.pixels.size(); ++i)
        ASSERT_LT(int(g.pixels[i]), g.colours)
            << m.file << ": pixel " << i << " is outside the palette";
}

TEST_P(GalleryPicture, IsAPictureNotAFlatField) {
    const Mode& m = GetParam();
    Gif g = Load(Built());
    ASSERT_EQ(g.error, "") << m.file;
    std::map<int, size_t> use;
    for (unsigned char p : g.pixels)
        ++use[p];
    size_t most = 0;
    for (auto [colour, n] : use)
        most = std::max(most, n);
    // A 16-colour picture should use most of its palette, a 256-colour one
    // far more than 16 entries.
    size_t wanted = m.colours == 16 ? 10 : 64;
    EXPECT_GE(use.size(), wanted) << m.file << " uses only " << use.size() << " colours";
    EXPECT_LT(double(most) / double(g.pixels.size()), 0.5)
        << m.file << ": one colour covers " << most << " of " << g.pixels.size() << " pixels";
}

// The painter's exit status, or -1 when it did not end by itself; what it
// wrote goes to the test's own output.
int RunPainter(const std::vector<std::string>& args) {
    testterm::Captured r = testterm::RunWithoutTerminal(args, ".");
    std::fputs(r.out.c_str(), stdout);
    std::fputs(r.err.c_str(), stderr);
    if (!r.error.empty()) std::fprintf(stderr, "%s\n", r.error.c_str());
    return r.status.how == testterm::ExitStatus::How::Exited ? r.status.value : -1;
}

std::string TempDir() {
    char tmpl[] = "/tmp/mrv_pictures_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

TEST_P(GalleryPicture, PaintsTheSameBytesEveryTime) {
    const Mode& m = GetParam();
    std::string dir = TempDir();
    ASSERT_NE(dir, "");
    std::string again = dir + "/" + m.file;
    ASSERT_EQ(RunPainter({MRV_MKPICTURE, m.file, again}), 0) << m.file;
    std::vector<char> built = ReadAll(Built()), painted = ReadAll(again);
    EXPECT_FALSE(built.empty()) << m.file;
    EXPECT_TRUE(built == painted) << m.file << ": " << built.size() << " bytes built, "
                                  << painted.size() << " bytes painted again, and they differ";
    std::remove(again.c_str());
    rmdir(dir.c_str());
}

INSTANTIATE_TEST_SUITE_P(Magazine, GalleryPicture, testing::ValuesIn(Gallery()),
                         [](const testing::TestParamInfo<Mode>& param) {
                             std::string name = param.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(PicturePainter, RefusesAnUnknownPictureAndLeavesNoFileWhereItCannotWrite) {
    std::string dir = TempDir();
    ASSERT_NE(dir, "");
    EXPECT_EQ(RunPainter({MRV_MKPICTURE, "MRV12.DAT", dir + "/MRV12.DAT"}), 2);
    EXPECT_EQ(access((dir + "/MRV12.DAT").c_str(), F_OK), -1)
        << "a file was made for an unknown picture";
    EXPECT_EQ(RunPainter({MRV_MKPICTURE, "MRV3.DAT", dir + "/missing/MRV3.DAT"}), 1);
    EXPECT_EQ(RunPainter({MRV_MKPICTURE}), 2);
    rmdir(dir.c_str());
}

} // namespace
