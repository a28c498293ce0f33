/*
 * Runs one program in a pseudo-terminal for a benchmark and turns its output into timings and
 * comparable screens. Pump drives everything: as bytes are read, the terminal calls back into the
 * Pty, which stamps the time of the last output and passes bytes and frames on to the caller's
 * hooks. The waiting calls are loops around Pump, so nothing is read between calls. Snapshot
 * copies the state reached so far into plain values for CellsDiffering. The free functions at the
 * end read limits, CPU time and memory from the kernel.
 */
#include "bench/vt.h"

#include "tests/support/terminal/child_env.h"
#include "tests/support/terminal/utf8.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {

using testterm::MsLeft;

namespace {

testterm::TerminalOptions TerminalFor(const Options& options) {
    testterm::TerminalOptions t;
    t.launch.argv = options.argv;
    t.launch.cwd = options.cwd;
    t.launch.cols = options.cols;
    t.launch.rows = options.rows;
    t.launch.env = ChildEnvironment(
        {"PATH", "HOME", "LANG", "LC_ALL", "LC_CTYPE", "USER", "LOGNAME"}, options.env);
    t.screen = options.screen;
    t.answersStatusRequests = options.answerDcs;
    t.repeatColumn = options.repeatColumn;
    t.keepOutput = false;
    t.frameEnd = options.frameEnd;
    return t;
}

} // namespace

// Compares cells alone, so 0 can still go with a different cursor or pen, which operator== would
// notice. For unequal sizes the larger area counts: 100x52 against 80x25 gives 5200.
int CellsDiffering(const Screen& a, const Screen& b) {
    if (a.cols != b.cols || a.rows != b.rows) return std::max(a.cols * a.rows, b.cols * b.rows);
    int n = 0;
    for (size_t i = 0; i < a.cells.size(); ++i)
        n += !(a.cells[i] == b.cells[i]);
    return n;
}

// Members are initialised in declaration order, so started_ is taken before term_ is built. A
// failed launch is only printed here; the object still exists and callers have to ask ok(). Both
// lambdas hold this, so a Pty must stay at its address.
Pty::Pty(Options options)
    : cols_(options.cols), rows_(options.rows), started_(Clock::now()), lastOutput_(started_),
      term_(TerminalFor(options)) {
    if (!term_.process().ok()) std::fprintf(stderr, "%s\n", term_.process().error().c_str());
    // The time is stamped before the caller's hook runs, so the hook already sees the new
    // lastOutput(). The hook is looked up at each call and may be set after construction.
    term_.onOutput = [this](std::string_view bytes) {
        lastOutput_ = Clock::now();
        if (onOutput) onOutput(bytes);
    };
    term_.onFrame = [this] {
        if (onFrame) onFrame();
    };
}

void Pty::Write(std::string_view bytes) {
    // A benchmark waits as long as the program takes.
    term_.Write(bytes, std::chrono::hours(1));
}

void Pty::Resize(int cols, int rows) {
    // Snapshot sizes its grid from these two, so they have to change together with the terminal.
    cols_ = cols;
    rows_ = rows;
    term_.Resize(cols, rows);
}

bool Pty::Pump(std::chrono::milliseconds timeout) {
    return term_.Pump(timeout);
}

bool Pty::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        int left = MsLeft(deadline);
        // Slices of at most 20 ms let a condition that depends on something other than output be
        // tested again in time. The last test matters because the final Pump may have read the
        // bytes that fulfil it.
        if (left == 0 || !Pump(std::chrono::milliseconds(std::min(left, 20)))) return condition();
    }
}

bool Pty::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    auto start = Clock::now(), deadline = start + timeout;
    while (MsLeft(deadline) > 0) {
        // Silence before the call does not count: with the last output 500 ms ago and quiet at 50
        // ms, this still waits 50 ms from start.
        if (Clock::now() - std::max(lastOutput_, start) >= quiet) return true;
        // At the end of the output nothing more can come, which counts as quiet.
        if (!Pump(std::chrono::milliseconds(5))) return true;
    }
    return false;
}

// Pumping goes on while waiting, since a program blocked on a full terminal buffer could never
// exit. A zero timeout still gives one Pump and one Reap. The result -1 covers both a program
// still running and one that ended other than by exiting.
int Pty::WaitExit(std::chrono::milliseconds timeout) {
    testterm::PtyProcess& p = term_.process();
    auto deadline = Clock::now() + timeout;
    while (p.status().how == testterm::ExitStatus::How::Running) {
        Pump(std::chrono::milliseconds(p.ended() ? 0 : 10));
        if (p.Reap().how != testterm::ExitStatus::How::Running) break;
        if (MsLeft(deadline) == 0) break;
        // After the end of output Pump is called with no timeout, so this sleep keeps the loop
        // from spinning until the process can be reaped.
        if (p.ended()) usleep(5000);
    }
    return p.status().how == testterm::ExitStatus::How::Exited ? p.status().value : -1;
}

// len counts columns, not bytes: a glyph beyond ASCII adds several bytes to the result. Without a
// screen the text is empty.
std::string Pty::Text(int col, int row, int len) const {
    std::string s;
    if (!term_.hasScreen()) return s;
    for (int c = col; c < col + len; ++c)
        AppendUtf8(s, term_.screen().CellAt(c, row).ch);
    return s;
}

Screen Pty::Snapshot(bool asRgb) const {
    Screen s;
    s.cols = cols_;
    s.rows = rows_;
    // Without a screen the size is set but cells stays empty.
    if (!term_.hasScreen()) return s;
    const testterm::VtScreen& screen = term_.screen();
    s.cells.resize(size_t(cols_) * size_t(rows_));
    // Default wins even when asRgb is set, so it never turns into a 24-bit value. A negative index
    // marks a colour that has no palette entry.
    auto colour = [&](bool isDefault, int index, testterm::Rgb rgb) {
        Colour out;
        if (isDefault) return out;
        if (index >= 0 && !asRgb) {
            out.kind = Colour::Index;
            out.value = uint32_t(index);
        } else {
            out.kind = Colour::Rgb;
            out.value = rgb.hex();
        }
        return out;
    };
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            // CellAt counts from 1, the snapshot from 0: at 100 columns, r = 1 and c = 2 read
            // CellAt(3, 2) into cells[102].
            testterm::Cell vc = screen.CellAt(c + 1, r + 1);
            Cell& cell = s.cells[size_t(r * cols_ + c)];
            cell.ch = vc.ch;
            cell.fg = colour(vc.fgDefault, vc.fgIndex, vc.fg);
            cell.bg = colour(vc.bgDefault, vc.bgIndex, vc.bg);
            cell.bold = vc.bold;
            cell.reverse = vc.reverse;
        }
    auto [col, row] = screen.Cursor();
    s.cursorVisible = screen.CursorVisible();
    s.cursorCol = col - 1;
    s.cursorRow = row - 1;
    testterm::Cell pen = screen.Pen();
    s.penFg = colour(pen.fgDefault, pen.fgIndex, pen.fg);
    s.penBg = colour(pen.bgDefault, pen.bgIndex, pen.bg);
    return s;
}

std::string RoomForTerminals(int count) {
    rlimit rl{};
    getrlimit(RLIMIT_NOFILE, &rl);
    // For 100 terminals this asks for 264.
    rlim_t want = rlim_t(count) * 2 + 64;
    if (rl.rlim_cur < want) {
        rl.rlim_cur = std::min(want, rl.rlim_max);
        setrlimit(RLIMIT_NOFILE, &rl);
        // The limit is read back because setrlimit may fail; the test below goes by what is really
        // in force.
        getrlimit(RLIMIT_NOFILE, &rl);
    }
    if (rl.rlim_cur < want)
        return "open files are limited to " + std::to_string(rl.rlim_cur) + " (" +
               std::to_string(want) + " needed; raise the hard limit with ulimit -Hn)";
    long max = 0, used = 0;
    std::ifstream("/proc/sys/kernel/pty/max") >> max;
    std::ifstream("/proc/sys/kernel/pty/nr") >> used;
    // An unreadable max stays 0 and skips this test. With max 4096, 4090 in use and count 10, only
    // 6 are free and the message is returned.
    if (max > 0 && max - used < count)
        return "only " + std::to_string(max - used) + " of " + std::to_string(max) +
               " pseudo-terminals are free (" + std::to_string(count) +
               " needed; raise /proc/sys/kernel/pty/max)";
    return "";
}

double CpuSeconds(pid_t pid) {
    // The scheduler's own count in nanoseconds, where the kernel keeps it;
    // the clock ticks of stat are 10 ms coarse.
    {
        std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
        unsigned long long ns = 0;
        if (sched >> ns && ns > 0) return double(ns) / 1e9;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one. Two characters on is the state letter; ten more fields are
    // skipped before utime and stime.
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(s.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
                    &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

namespace {
long KibField(const std::string& path, const char* field) {
    std::ifstream in(path);
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}
} // namespace

long StatusKib(pid_t pid, const char* field) {
    return KibField("/proc/" + std::to_string(pid) + "/status", field);
}

long PssKib(pid_t pid) {
    return KibField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
}

} // namespace vt
