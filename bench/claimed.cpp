// Peak memory and time to the first drawing of the reader and the viewer in
// windows of the sizes a client can claim (an SSH client's pty request says
// what it likes), from a usual one to 65535 x 65535 cells or pixels.
//
//   bench_claimed
//
// This program is the terminal: a pseudo-terminal of the claimed size whose
// output is read and dropped. The reader is measured at its title prompt
// and on its menu screen (or its too-small notice); the viewer, answered as
// a terminal with kitty graphics, with sixel or with neither, once its
// drawing is done, showing a 320x200 picture.
#include "bench/vt.h"
#include "tests/support/terminal/child_env.h"
#include "tests/support/terminal/pty_process.h"
#include "tests/viewer/answering_pty.h"
#include "tests/viewer/gif_maker.h"

#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads and drops the output, answering device attributes, until it holds
// `until` (true) or `seconds` have passed (false).
bool ReadUntil(int fd, const std::string& until, double seconds) {
    auto start = Clock::now();
    std::string tail;
    char buf[65536];
    while (Since(start) < seconds) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 10000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        std::string_view got(buf, size_t(n));
        if (got.find("\x1b[c") != std::string_view::npos && write(fd, "\x1b[?1;2c", 7) != 7)
            return false;
        tail += got;
        if (tail.find(until) != std::string::npos) return true;
        if (tail.size() > until.size()) tail.erase(0, tail.size() - until.size());
    }
    return false;
}

void Reader(int cols, int rows) {
    char dir[] = "/tmp/mrv-bench-XXXXXX";
    if (!mkdtemp(dir)) return;
    testterm::Launch launch;
    launch.path = MRV_PATH;
    launch.argv = {"mrv"};
    launch.cwd = dir;
    launch.cols = cols;
    launch.rows = rows;
    launch.env = InheritedEnvironment({}, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
    auto start = Clock::now();
    testterm::PtyProcess mrv(launch);
    const bool small = rows < 25 || cols < 80;
    bool title = ReadUntil(mrv.fd(), small ? "make the window larger" : "Choice", 60);
    double first = Since(start);
    long titleKib = vt::StatusKib(mrv.pid(), "VmHWM");
    long menuKib = -1;
    if (title && !small && write(mrv.fd(), "y", 1) == 1 &&
        ReadUntil(mrv.fd(), rows < 50 ? "make the window larger" : "QUIT", 60))
        menuKib = vt::StatusKib(mrv.pid(), "VmHWM");
    std::printf("| mrv | %d x %d | %s | %.0f ms | %ld KiB | %ld KiB | %ld KiB |\n", cols, rows,
                title ? "drawn" : "NOT DRAWN", first * 1000, titleKib, menuKib,
                vt::StatusKib(mrv.pid(), "VmPeak"));
    mrv.Signal(SIGKILL);
    mrv.Reap(true);
    rmdir(dir);
}

void Viewer(const char* what, const answering::Answers& answers, answering::Size size,
            const std::string& picture) {
    auto start = Clock::now();
    answering::Pty p({MRV_VIEWER_PATH, "-SUPPRESS", "-Q", "-M", "320x200x256", picture}, answers,
                     size);
    bool drawn = p.ReadUntil(answering::DrawingDone, std::chrono::seconds(60));
    double took = Since(start);
    long kib = vt::StatusKib(p.pid(), "VmHWM"), virt = vt::StatusKib(p.pid(), "VmPeak");
    std::printf("| MRV2.DAT | %s | %d x %d cells of %d x %d | %s | %.0f ms | %ld KiB | %ld KiB | "
                "%zu |\n",
                what, size.cols, size.rows, size.cellWidth, size.cellHeight,
                drawn ? "drawn" : "NOT DRAWN", took * 1000, kib, virt, p.output().size());
    p.Write("q");
    p.Finish(std::chrono::seconds(10));
}

} // namespace

int main() {
    std::printf("| program | claimed cells | first frame | time | peak at the title | peak on "
                "the menu | address space |\n|---|---|---|---|---|---|---|\n");
    for (auto [cols, rows] :
         {std::pair{80, 50}, {100, 52}, {5000, 5000}, {20000, 20000}, {65535, 65535}, {65535, 20}})
        Reader(cols, rows);

    char dir[] = "/tmp/mrv-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string picture = std::string(dir) + "/MRV7.DAT";
    if (!gifmaker::WriteFile(picture, gifmaker::Make(gifmaker::Plasma(320, 200, 256)))) return 1;
    std::printf("\n| program | drawing | claimed | drawing done | time | peak | address space | "
                "bytes out |\n|---|---|---|---|---|---|---|---|\n");
    Viewer("kitty", answering::kKitty, {100, 40, 10, 20}, picture);
    Viewer("kitty", answering::kKitty, {80, 50, 999, 999}, picture);
    Viewer("kitty", answering::kKitty, {80, 50, 819, 1310}, picture);
    Viewer("kitty", answering::kKitty, {65535, 65535, 1, 1}, picture);
    Viewer("kitty", answering::kKitty, {2000, 1000, 10, 20}, picture);
    Viewer("sixel", answering::kXtermSixel, {100, 40, 10, 20}, picture);
    Viewer("sixel", answering::kXtermSixel, {300, 100, 218, 655}, picture);
    Viewer("sixel", answering::kXtermSixel, {1000, 300, 65, 218}, picture);
    Viewer("sixel", answering::kXtermSixel, {2000, 1000, 10, 20}, picture);
    Viewer("blocks", answering::kXterm, {100, 40, 10, 20}, picture);
    Viewer("blocks", answering::kXterm, {3000, 1000, 8, 16}, picture);
    Viewer("blocks", answering::kXterm, {65535, 65535, 1, 1}, picture);
    unlink(picture.c_str());
    rmdir(dir);
}
