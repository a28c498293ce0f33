// The picture viewer's command line, checked as the viewer checks it.
#include "host/web/picture_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Result = PictureRequest::Result;

// Gives each test a real file on disk, since a request naming a missing one is refused with status
// 1. Its six bytes are only the GIF signature, which is enough for Result::Show: reading the
// request does not need a whole picture.
class PictureArgs : public testing::Test {
  protected:
    void SetUp() override {
        // One file per test process: ctest runs these side by side.
        file_ = testing::TempDir() + "mrv_picture_args_" + std::to_string(getpid()) + ".gif";
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        // A failed open leaves SetUp here, before fputs could get a null stream, and gtest then
        // skips the test body but still runs TearDown.
        ASSERT_NE(f, nullptr);
        std::fputs("GIF89a", f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(file_.c_str()); }
    // The mode follows -M as its value and the file comes last.
    std::vector<std::string> Args(const std::string& mode) const {
        return {"MRV2.DAT", "-SUPPRESS", "-Q", "-M", mode, file_};
    }
    std::string file_;
};

// Width and height are the first two numbers of the mode: "640x480x256" gives 640 and 480.
TEST_F(PictureArgs, ThePictureTablesModesShowTheFileInTheirSize) {
    struct {
        const char* mode;
        int width, height;
    } modes[] = {{"640x480x256", 640, 480}, {"320x200x256", 320, 200}};
    for (const auto& m : modes) {
        PictureRequest r = ReadPictureRequest(Args(m.mode));
        EXPECT_EQ(r.result, Result::Show) << m.mode << ": " << r.message;
        EXPECT_EQ(r.file, file_);
        EXPECT_EQ(r.width, m.width) << m.mode;
        EXPECT_EQ(r.height, m.height) << m.mode;
    }
}

TEST_F(PictureArgs, AnotherProgramIsNotThere) {
    for (std::vector<std::string> argv :
         {std::vector<std::string>{},
          {"MRV2.EXE", "-SUPPRESS", "-Q", "-M", "640x480x256", file_},
          {"./MRV2.DAT", "-SUPPRESS", "-Q", "-M", "640x480x256", file_},
          {"mrv2.dat"}})
        EXPECT_EQ(ReadPictureRequest(argv).result, Result::NotAProgram)
            << (argv.empty() ? "(no arguments)" : argv[0]);
}

TEST_F(PictureArgs, TheViewerSaysWhatItCannotShowAsTheTerminalsViewerDoes) {
    struct {
        std::vector<std::string> argv;
        const char* says;
        int status;
    } cases[] = {
        {{"MRV2.DAT"}, "MRV2.DAT: no picture file given\nTry \"MRV2.DAT --help\".", 2},
        {{"MRV2.DAT", "-SUPPRESS", "-Q", "-M"}, "MRV2.DAT: -M needs a screen mode", 2},
        {{"MRV2.DAT", "-SUPPRESS", "-Q", "-M", "800x601x256", file_},
         "MRV2.DAT: unknown screen mode \"800x601x256\"",
         2},
        {{"MRV2.DAT", "-X", file_}, "MRV2.DAT: unknown option \"-X\"", 2},
        {{"MRV2.DAT", file_, file_}, "MRV2.DAT: one picture file only", 2},
        {{"MRV2.DAT", "-SUPPRESS", "-Q", "-M", "640x480x256", file_ + ".missing"},
         ": No such file or directory",
         1},
        {{"MRV2.DAT", "--help"}, "Usage: MRV2.DAT", 0},
    };
    for (const auto& c : cases) {
        PictureRequest r = ReadPictureRequest(c.argv);
        EXPECT_EQ(r.result, Result::Refused) << c.says;
        // Looks for a part of the message, because the missing file's path varies with the process
        // id.
        EXPECT_NE(r.message.find(c.says), std::string::npos) << "said: " << r.message;
        // Bad arguments give 2, a missing file 1, and --help 0 although its result is Refused too.
        EXPECT_EQ(r.status, c.status) << c.says;
    }
}

// Options are accepted in lower case, unlike the program's name. A size of 0 by 0 stands for no
// mode given.
TEST_F(PictureArgs, WithoutAModeThePictureKeepsItsOwnSize) {
    PictureRequest r = ReadPictureRequest({"MRV2.DAT", "-q", "-suppress", file_});
    EXPECT_EQ(r.result, Result::Show) << r.message;
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}

} // namespace
