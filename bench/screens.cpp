// Idle CPU on each screen a reader rests on, and the peak memory of the
// reader and of the picture viewer.
//
//   bench_screens [seconds]      (default 10 per screen)
//
// The real mrv in a pseudo-terminal of 100x52, read through libvterm, is
// walked as a reader walks it: the title prompt, "Y" to the menu screen, the
// article (Enter on the first entry), a logo up to its "PRESS A KEY"
// (the first entry of the second menu), a picture (the first entry of the
// third menu) and out with Esc. On each screen nobody types for the given
// seconds, and the CPU used (by mrv, or by the viewer while it shows the
// picture) is read from /proc. A screen that the build does not have yet is
// reported as such.
#include "bench/vt.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using vt::Clock;

bool AtTitlePrompt(const vt::Pty& p) {
    return p.Text(11 + 53, 14 + 22, 12) == "Yer' Choice:";
}
bool AtMenuScreen(const vt::Pty& p) {
    return p.Text(11 + 25, 2 + 24, 17) == "Press ESC to QUIT";
}
bool Shows(const vt::Pty& p, const std::string& text) {
    for (int r = 1; r <= p.rows(); ++r)
        if (p.Text(1, r, p.cols()).find(text) != std::string::npos) return true;
    return false;
}

// A child of a process, or 0.
pid_t ChildOf(pid_t parent) {
    DIR* d = opendir("/proc");
    pid_t found = 0;
    while (dirent* e = d && !found ? readdir(d) : nullptr) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string s((std::istreambuf_iterator<char>(stat)), {});
        size_t close = s.rfind(')');
        pid_t ppid = 0;
        if (close != std::string::npos &&
            std::sscanf(s.c_str() + close + 2, "%*c %d", &ppid) == 1 && ppid == parent)
            found = pid;
    }
    if (d) closedir(d);
    return found;
}

void Idle(vt::Pty& p, pid_t who, const char* screen, double seconds) {
    p.WaitQuiet(500ms, 5s);
    double before = vt::CpuSeconds(who);
    uint64_t bytes = p.bytes();
    auto end = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        p.Pump(50ms);
    double used = vt::CpuSeconds(who) - before;
    std::printf("%-34s %7.4f%% of a core over %.0f s, %llu bytes written\n", screen,
                used / seconds * 100.0, seconds, (unsigned long long)(p.bytes() - bytes));
}

void NotThere(const char* screen, const char* why) {
    std::printf("%-34s not measured: %s\n", screen, why);
}

// The viewer on its own, started in the magazine folder with the arguments
// the reader gives it for the first picture, when the reader does not start
// it yet.
void Viewer(double seconds) {
    std::string path = std::string(MRV_MAGAZINE_DIR) + "/MRV2.DAT";
    if (access(path.c_str(), X_OK) != 0) {
        NotThere("the viewer on its own", "no MRV2.DAT in the magazine folder");
        return;
    }
    vt::Options o;
    o.argv = {path, "-SUPPRESS", "-Q", "-M", "640x480x256", "MRV3.DAT"};
    o.cwd = MRV_MAGAZINE_DIR;
    o.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    vt::Pty v(o);
    Idle(v, v.pid(), "the viewer on its own, MRV3.DAT", seconds);
    std::printf("%-34s %ld KiB peak resident\n", "viewer (MRV2.DAT) on its own",
                vt::StatusKib(v.pid(), "VmHWM"));
    v.Write(" ");
    std::printf("%-34s exit status %d\n", "the viewer on its own", v.WaitExit(5s));
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    vt::Options o;
    o.argv = {MRV_PATH};
    o.cwd = MRV_MAGAZINE_DIR;
    o.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    vt::Pty p(o);
    pid_t mrv = p.pid();
    if (!p.WaitFor([&] { return AtTitlePrompt(p); }, 10s)) {
        std::printf("the reader never showed its title prompt\n");
        return 1;
    }
    Idle(p, mrv, "title prompt", seconds);
    p.Write("y");
    if (!p.WaitFor([&] { return AtMenuScreen(p); }, 10s)) {
        std::printf("no menu screen after Y\n");
        return 1;
    }
    Idle(p, mrv, "menu screen", seconds);

    // The article, the first entry of the first menu.
    p.Write("\r");
    if (p.WaitFor([&] { return !AtMenuScreen(p); }, 3s)) {
        Idle(p, mrv, "article", seconds);
        p.Write("\x1b");
        p.WaitFor([&] { return AtMenuScreen(p); }, 10s);
    } else {
        NotThere("article", "Enter on the first entry leaves the menu screen as it is");
    }

    // A logo: the second menu, its first entry.
    p.WaitQuiet(300ms, 5s);
    p.Write("\x1b[C");
    p.WaitQuiet(500ms, 5s);
    p.Write("\r");
    if (p.WaitFor([&] { return Shows(p, "PRESS A KEY"); }, 20s)) {
        Idle(p, mrv, "logo at \"PRESS A KEY\"", seconds);
        p.Write(" ");
        p.WaitFor([&] { return AtMenuScreen(p); }, 10s);
    } else {
        NotThere("logo at \"PRESS A KEY\"", "no \"PRESS A KEY\" after Right and Enter");
    }

    // A picture: the third menu, its first entry, through the viewer.
    p.WaitQuiet(300ms, 5s);
    p.Write("\x1b[C");
    p.WaitQuiet(500ms, 5s);
    size_t before = p.bytes();
    p.Write("\r");
    pid_t viewer = 0;
    p.WaitFor([&] { return (viewer = ChildOf(mrv)) != 0; }, 5s);
    if (viewer) {
        Idle(p, viewer, "picture in the viewer", seconds);
        long peak = vt::StatusKib(viewer, "VmHWM");
        std::printf("%-34s %ld KiB peak resident\n", "viewer (MRV2.DAT)", peak);
        p.Write(" ");
        p.WaitFor([&] { return AtMenuScreen(p); }, 10s);
    } else {
        NotThere("picture in the viewer", p.bytes() > before
                                              ? "no viewer process started (its report is shown)"
                                              : "Right and Enter start no viewer");
        Viewer(seconds);
    }
    p.WaitQuiet(300ms, 5s);
    std::printf("%-34s %ld KiB peak resident\n", "mrv", vt::StatusKib(mrv, "VmHWM"));

    // Out, through the closing picture: a key whenever the screen stands
    // still without the farewell lines.
    p.Write("\x1b");
    for (int keys = 0; keys < 5; ++keys) {
        if (p.WaitFor([&] { return Shows(p, "May the shaka be with you!"); }, 3s)) break;
        p.Write(" ");
    }
    int status = p.WaitExit(10s);
    std::printf("exit status %d\n", status);
    return status == 0 ? 0 : 1;
}
