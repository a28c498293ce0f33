// Idle CPU of the reader: at the title prompt, on the menu screen and in the
// article, each measured over a stretch of seconds with nobody typing, with
// the times it woke up a second (context switches it made, voluntary or
// not); also the time to the first frame and the peak memory of the process.
//
//   bench_idle [seconds] [mrv]     (default 10 per phase, the mrv built here)
//
// Runs the real mrv in a pseudo-terminal of 100x52 from a scratch folder (it
// finds the magazine beside itself), reads and drops its output, and reports
// the CPU it used while idle as a share of one core.
#include "bench/vt.h"
#include "tests/support/terminal/child_env.h"
#include "tests/support/terminal/pty_process.h"

#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using vt::CpuSeconds;

// Peak resident memory of the process, in KiB.
long PeakKib(pid_t pid) {
    return vt::StatusKib(pid, "VmHWM");
}

// Every time the process went to sleep or was put off the core.
long Switches(pid_t pid) {
    return vt::StatusKib(pid, "voluntary_ctxt_switches") +
           vt::StatusKib(pid, "nonvoluntary_ctxt_switches");
}

// Reads and drops the program's output, answering device attributes, for up to seconds, counting
// bytes; with a text to look for, stops as soon as the output holds it. Returns the seconds it took
// to find it, or -1.
double Read(int fd, double seconds, const std::string& until = "", size_t* bytes = nullptr) {
    auto start = std::chrono::steady_clock::now();
    std::string seen;
    char buf[65536];
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 1000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        // Answer the start's questions as tmux does: device attributes only.
        if (std::string_view(buf, size_t(n)).find("\x1b[c") != std::string_view::npos &&
            write(fd, "\x1b[?1;2c", 7) != 7)
            break;
        if (bytes) *bytes += size_t(n);
        if (until.empty()) continue;
        seen.append(buf, size_t(n));
        if (seen.find(until) != std::string::npos)
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return -1;
}

struct Idle {
    double cpuPercent;
    double wakeupsPerSecond;
};

Idle Measure(pid_t pid, int fd, double seconds) {
    double before = CpuSeconds(pid);
    long switchesBefore = Switches(pid);
    size_t bytes = 0;
    Read(fd, seconds, "", &bytes);
    double cpu = CpuSeconds(pid) - before;
    long switchesAfter = Switches(pid);
    std::printf("    %zu bytes written while idle\n", bytes);
    return {cpu / seconds * 100.0, double(switchesAfter - switchesBefore) / seconds};
}

void Report(const char* phase, const Idle& idle, double seconds) {
    std::printf("%s %.3f%% of a core, %.1f wakeups/s over %.0f s\n", phase, idle.cpuPercent,
                idle.wakeupsPerSecond, seconds);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const char* program = argc > 2 ? argv[2] : MRV_PATH;
    char dir[] = "/tmp/mrv-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    testterm::Launch launch;
    launch.path = program;
    launch.argv = {"mrv"};
    launch.cwd = dir;
    launch.env = InheritedEnvironment({}, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
    auto started = std::chrono::steady_clock::now();
    testterm::PtyProcess mrv(launch);
    const pid_t pid = mrv.pid();
    const int fd = mrv.fd();
    // The prompt is the last thing the first frame draws.
    double first = Read(fd, 5.0, "Choice");
    double sinceFork =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("first frame:  %.1f ms after start\n", first < 0 ? -1.0 : sinceFork * 1000.0);
    Read(fd, 1.0);
    Report("title prompt:", Measure(pid, fd, seconds), seconds);
    if (write(fd, "y", 1) != 1) return 1;
    Read(fd, 1.5);
    Report("menu screen: ", Measure(pid, fd, seconds), seconds);
    // Enter on the first entry of the first menu: the article.
    if (write(fd, "\r", 1) != 1) return 1;
    Read(fd, 1.5);
    Report("article:     ", Measure(pid, fd, seconds), seconds);
    std::printf("peak memory:  %ld KiB\n", PeakKib(pid));
    // Esc leaves the article, Esc again the reader.
    if (write(fd, "\x1b", 1) != 1) return 1;
    Read(fd, 1.5);
    if (write(fd, "\x1b", 1) != 1) return 1;
    Read(fd, 2.0);
    // The closing picture, or the report that its viewer is missing, ends
    // on a key.
    if (write(fd, " ", 1) != 1) return 1;
    Read(fd, 2.0);
    testterm::ExitStatus status = mrv.Reap(true);
    std::printf("exit status %d\n",
                status.how == testterm::ExitStatus::How::Exited ? status.value : -1);
    std::string rm = std::string("rm -rf ") + dir;
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
