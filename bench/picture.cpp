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
#include "tests/viewer/gif_maker.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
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
    const char* attributes; // the answer to CSI c
    bool kitty;             // answers the kitty graphics query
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

// Starts argv in a new pty; its output is read by Drive.
pid_t Start(const std::vector<std::string>& argv, int& master) {
    winsize ws{};
    ws.ws_col = kCols;
    ws.ws_row = kRows;
    ws.ws_xpixel = kCols * kCellW;
    ws.ws_ypixel = kRows * kCellH;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        unsetenv("TMUX");
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Reads the program's output, answering its queries as the profile's
// terminal, until done() holds or the output ends. Returns the time taken.
template <typename Done>
double Drive(int master, const Profile& p, std::string& out, Clock::time_point start, Done done) {
    size_t answered = 0;
    char buf[65536];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) return -1;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
        for (size_t at; (at = out.find("\x1b[c", answered)) != std::string::npos;) {
            std::string reply;
            if (p.kitty && out.find("\x1b_Gi=31", answered) < at) reply += "\x1b_Gi=31;OK\x1b\\";
            reply += p.attributes;
            if (write(master, reply.data(), reply.size()) < 0) return -1;
            answered = at + 3;
        }
        if (done(out)) break;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Finish(pid_t pid, int master) {
    char buf[65536];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 2000) <= 0) break;
        if (read(master, buf, sizeof buf) <= 0) break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
}

Run Viewer(const Profile& p, const std::string& picture) {
    Run r;
    int master = -1;
    auto start = Clock::now();
    pid_t pid = Start({MRV_VIEWER_PATH, "-SUPPRESS", "-Q", "-M", "640x480x256", picture}, master);
    if (pid < 0) return r;
    std::string out;
    // Shown: the synchronized update around the drawing has ended.
    r.ms = Drive(master, p, out, start, [](const std::string& o) {
        size_t begin = o.find("\x1b[?2026h");
        return begin != std::string::npos && o.find("\x1b[?2026l", begin) != std::string::npos;
    });
    size_t end = out.find("\x1b[?2026l", out.find("\x1b[?2026h"));
    r.bytes = end == std::string::npos ? out.size() : end + 8;
    r.size = ImageSize(out);
    if (write(master, "q", 1) < 0) r.ms = -1;
    Finish(pid, master);
    return r;
}

Run Chafa(const Profile& p, const std::string& picture) {
    Run r;
    int master = -1;
    std::vector<std::string> argv = {"/usr/bin/chafa"};
    argv.insert(argv.end(), p.chafa.begin(), p.chafa.end());
    argv.push_back(picture);
    auto start = Clock::now();
    pid_t pid = Start(argv, master);
    if (pid < 0) return r;
    std::string out;
    r.ms = Drive(master, p, out, start, [](const std::string&) { return false; });
    r.bytes = out.size();
    r.size = ImageSize(out);
    Finish(pid, master);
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
        {"sixel",
         "\x1b[?63;1;2;4;6;9;15;16;22;28c",
         false,
         {"-f", "sixels", "--scale", "max", "--animate", "off"}},
        {"kitty", "\x1b[?62;c", true, {"-f", "kitty", "--scale", "max", "--animate", "off"}},
        {"blocks, 24-bit",
         "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
         false,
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
