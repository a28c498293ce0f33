// Time and bytes to show a 640x480 picture: the viewer MRV2.DAT against the
// chafa command, on the same file, in the same pseudo-terminal size (100x40
// cells of 10x20 pixels), in each way of drawing.
//
//   bench_picture [runs] [picture]      (default 10 runs; MRV3.DAT of the
//                                        magazine, or a plasma made here)
//
// This program is the terminal: it answers the viewer's device attributes
// query as a terminal with sixel (xterm in vt340 mode), with kitty graphics,
// or with neither, and reads all output. The viewer's picture is shown when
// its drawing's synchronized update ends; a key then ends it. chafa (with
// --scale max, so both fill the terminal) is done when it exits. Each figure
// is the median of the runs, from the start of the process, so both pay
// for starting up and reading the file.
#include "tests/viewer/answering_pty.h"
#include "tests/viewer/gif_maker.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCols = 100, kRows = 40, kCellW = 10, kCellH = 20;

struct Profile {
    const char* name;
    answering::Answers answers;
    std::vector<std::string> chafa;
};

struct Run {
    double ms = -1;
    size_t bytes = 0;
    std::string size; // of the image drawn, in pixels
};

// The pixel size an image in the output declares: sixel raster attributes
// ("1;1;W;H) or kitty's s= and v=.
std::string ImageSize(const std::string& out) {
    int w = 0, h = 0;
    size_t at = out.find("\x1bP");
    if (at != std::string::npos && (at = out.find('"', at)) != std::string::npos &&
        std::sscanf(out.c_str() + at, "\"%*d;%*d;%d;%d", &w, &h) == 2)
        return std::to_string(w) + "x" + std::to_string(h);
    // The image, not the viewer's query: the first that is transmitted (a=T).
    for (at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1))
        if (out.substr(at, out.find(';', at) - at).find("a=T") != std::string::npos) break;
    size_t s = out.find("s=", at), v = out.find("v=", at);
    if (at != std::string::npos && s != std::string::npos && v != std::string::npos)
        return std::to_string(std::atoi(out.c_str() + s + 2)) + "x" +
               std::to_string(std::atoi(out.c_str() + v + 2));
    return "cells";
}

constexpr answering::Size kSize{kCols, kRows, kCellW, kCellH};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Run Viewer(const Profile& p, const std::string& picture) {
    Run r;
    auto start = Clock::now();
    answering::Pty pty({MRV_VIEWER_PATH, "-SUPPRESS", "-Q", "-M", "640x480x256", picture},
                       p.answers, kSize);
    if (!pty.ok() || !pty.ReadUntil(answering::DrawingDone, std::chrono::seconds(10))) return r;
    r.ms = MsSince(start);
    r.bytes = answering::DrawingEnd(pty.output());
    r.size = ImageSize(pty.output());
    pty.Write("q");
    pty.Finish(std::chrono::seconds(5));
    return r;
}

Run Chafa(const Profile& p, const std::string& picture) {
    Run r;
    std::vector<std::string> argv = {"/usr/bin/chafa"};
    argv.insert(argv.end(), p.chafa.begin(), p.chafa.end());
    argv.push_back(picture);
    auto start = Clock::now();
    answering::Pty pty(argv, p.answers, kSize);
    if (!pty.ok() || pty.Finish(std::chrono::seconds(10)).how == testterm::ExitStatus::How::Running)
        return r;
    r.ms = MsSince(start);
    r.bytes = pty.output().size();
    r.size = ImageSize(pty.output());
    return r;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

bool Is640x480(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[10] = {};
    f.read(reinterpret_cast<char*>(h), 10);
    return f && h[0] == 'G' && (h[6] | h[7] << 8) == 640 && (h[8] | h[9] << 8) == 480;
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::string picture = argc > 2 ? argv[2] : std::string(MRV_MAGAZINE_DIR) + "/MRV3.DAT";
    if (argc <= 2 && !Is640x480(picture)) {
        picture = "/tmp/bench_picture_plasma.gif";
        if (!gifmaker::WriteFile(picture, gifmaker::Make(gifmaker::Plasma(640, 480, 256)))) {
            std::fprintf(stderr, "cannot write %s\n", picture.c_str());
            return 1;
        }
    }
    if (access("/usr/bin/chafa", X_OK) != 0) {
        std::fprintf(stderr, "the chafa command is missing (Debian package chafa)\n");
        return 1;
    }
    const Profile profiles[] = {
        {"sixel", answering::kXtermSixel, {"-f", "sixels", "--scale", "max", "--animate", "off"}},
        {"kitty", answering::kKitty, {"-f", "kitty", "--scale", "max", "--animate", "off"}},
        {"blocks, 24-bit",
         answering::kXterm,
         {"-f", "symbols", "-c", "full", "--symbols", "block+space", "--animate", "off"}},
    };
    std::printf("%s, %dx%d cells of %dx%d pixels, median of %d runs\n", picture.c_str(), kCols,
                kRows, kCellW, kCellH, runs);
    std::printf("%-16s %12s %10s %10s %10s %10s %10s\n", "", "MRV2.DAT ms", "bytes", "image",
                "chafa ms", "bytes", "image");
    for (const Profile& p : profiles) {
        std::vector<Run> mine, theirs;
        for (int i = 0; i < runs; ++i) {
            mine.push_back(Viewer(p, picture));
            theirs.push_back(Chafa(p, picture));
        }
        Run m = Median(mine), t = Median(theirs);
        std::printf("%-16s %12.1f %10zu %10s %10.1f %10zu %10s\n", p.name, m.ms, m.bytes,
                    m.size.c_str(), t.ms, t.bytes, t.size.c_str());
    }
    return 0;
}
