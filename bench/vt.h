// A program in a pseudo-terminal of its own, its output read into libvterm,
// for the benchmarks: the bytes it writes are counted, the screen can be
// read cell by cell, and the stream is cut into frames as a terminal that
// carries synchronized updates out shows them (at the end of a read that
// leaves no update open), or at a marker. The benchmarks' face of
// tests/support/terminal.
#pragma once

#include "tests/support/terminal/terminal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace vt {

using Clock = std::chrono::steady_clock;

// A colour as the terminal holds it: default, a palette index, or 24-bit.
struct Colour {
    enum Kind : uint8_t { Default, Index, Rgb } kind = Default;
    uint32_t value = 0; // the index, or 0xRRGGBB
    bool operator==(const Colour&) const = default;
};

struct Cell {
    uint32_t ch = ' '; // one code point; a blank cell is a space
    Colour fg, bg;
    bool bold = false, reverse = false;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    int cols = 0, rows = 0;
    std::vector<Cell> cells; // row by row
    bool cursorVisible = true;
    int cursorCol = 0, cursorRow = 0; // 0-based
    Colour penFg, penBg;              // the colours the next glyph gets
    bool operator==(const Screen&) const = default;
};

// Cells that differ between two screens of the same size (all of them when
// the sizes differ).
int CellsDiffering(const Screen& a, const Screen& b);

struct Options {
    std::vector<std::string> argv; // argv[0] is the program's path
    std::string cwd = ".";
    int cols = 100, rows = 52;
    std::vector<std::pair<std::string, std::string>> env; // TERM and so on
    // A marker the program writes after each frame; empty: as a terminal
    // that carries synchronized updates out (and says so) shows them.
    std::string frameEnd;
    bool screen = true; // false: count bytes only, no libvterm
    // false: libvterm's DCS answers (DECRQSS) are held back, as a terminal
    // of 256 or 16 colours that cannot say it draws 24-bit colour; the
    // device attributes still come.
    bool answerDcs = true;
    // The column of the answer to the reader's repeat question: 9 repeats
    // any glyph (libvterm), 3 none (testterm::TerminalOptions).
    int repeatColumn = 9;
};

// The program is killed, if it still runs, when its Pty goes.
class Pty {
  public:
    explicit Pty(Options options);
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return term_.process().ok(); }
    pid_t pid() const { return term_.process().pid(); }
    int fd() const { return term_.process().fd(); }
    Clock::time_point started() const { return started_; }

    void Write(std::string_view bytes);
    void Resize(int cols, int rows);

    // Reads what is there now (up to timeout for the first bytes); false at
    // the end of the output.
    bool Pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Pumps until the condition holds; false on timeout or the end.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // Pumps until nothing has come for quiet since the call; false on
    // timeout.
    bool WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
    // Waits for the program's end; its exit status, or -1.
    int WaitExit(std::chrono::milliseconds timeout);

    // Called at each frame end, after the frame has reached the screen.
    std::function<void()> onFrame;
    // Called with every stretch of output as it is read.
    std::function<void(std::string_view)> onOutput;

    uint64_t bytes() const { return term_.bytes(); }
    uint64_t frames() const { return term_.frames(); }
    Clock::time_point lastOutput() const { return lastOutput_; }

    std::string Text(int col, int row, int len) const; // 1-based
    // Colours as the program gave them, or all as 24-bit (libvterm's
    // palette for the indexed ones), to compare screens across colour modes.
    Screen Snapshot(bool asRgb = false) const;
    int cols() const { return cols_; }
    int rows() const { return rows_; }

  private:
    int cols_, rows_;
    Clock::time_point started_, lastOutput_;
    testterm::Terminal term_;
};

// Fewer open files or terminals than wanted: raises the soft limit on open
// files to what is needed (up to the hard limit) and says what stands in
// the way of count more terminals, or "" when nothing does.
std::string RoomForTerminals(int count);

// CPU time of a process in seconds (from schedstat, else utime + stime);
// -1 when it is gone.
double CpuSeconds(pid_t pid);
// A field of /proc/PID/status in KiB (VmRSS, VmHWM), or of smaps_rollup
// (Pss); -1 when unknown.
long StatusKib(pid_t pid, const char* field);
long PssKib(pid_t pid);

} // namespace vt
