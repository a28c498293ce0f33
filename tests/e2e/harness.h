// A real terminal for end-to-end tests: the program runs in a pseudo-terminal
// and everything it writes goes through libvterm, so a test reads the screen
// as a reader would see it (text, colours, cursor, modes) and types as a
// terminal types (key sequences, SGR mouse reports, signals, resizes). The
// gtest face of tests/support/terminal: waits that fail with the screen as
// it stands, and the program's sanitizer reports as failures.
#pragma once

#include "tests/support/terminal/run.h"
#include "tests/support/terminal/terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace e2e {

using namespace std::chrono_literals;

// Real time, generous: the program under test is built with sanitizers and
// CI machines may have two cores.
constexpr std::chrono::milliseconds kTimeout = 10s;

// Bytes as a terminal sends them.
namespace keys {
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kSpace = " ";
constexpr std::string_view kTab = "\t";
constexpr std::string_view kBackspace = "\x7f";
constexpr std::string_view kCtrlC = "\x03";
constexpr std::string_view kCtrlL = "\x0c";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kLeft = "\x1b[D";
// The same in application cursor mode (SS3).
constexpr std::string_view kUpSs3 = "\x1bOA";
constexpr std::string_view kDownSs3 = "\x1bOB";
constexpr std::string_view kRightSs3 = "\x1bOC";
constexpr std::string_view kLeftSs3 = "\x1bOD";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEnd = "\x1b[F";
constexpr std::string_view kPgUp = "\x1b[5~";
constexpr std::string_view kPgDn = "\x1b[6~";
constexpr std::string_view kIns = "\x1b[2~";
constexpr std::string_view kDel = "\x1b[3~";
constexpr std::string_view kF1 = "\x1bOP";
} // namespace keys

// An SGR mouse report (after ?1006h): b is the button code (0 left, 1 middle,
// 2 right, +32 motion, 35 a move without buttons, 64/65 the wheel), col and
// row 1-based terminal cells; press false gives the release form ("m").
// Where the reader's screen stands in the usual 100x52 test terminal (the
// default of Options): the 80x50 screen from column 11, row 2, and the 80x25
// screen from column 11, row 14. Screen cells in, terminal cells out, 1-based.
constexpr int Col(int screenCol) {
    return 11 + screenCol - 1;
}
constexpr int Row25(int screenRow) {
    return 14 + screenRow - 1;
}
constexpr int Row50(int screenRow) {
    return 2 + screenRow - 1;
}

std::string SgrMouse(int b, int col, int row, bool press = true);

using testterm::Cell;
using testterm::ExitStatus;
using testterm::Rgb;
using testterm::RgbOf;

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end of its scope.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "mrv-e2e");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Options {
    std::vector<std::string> argv; // argv[0] is the program's path
    std::string cwd = ".";
    int cols = 100, rows = 52;
    std::string term = "xterm-256color";
    std::string colorterm = "truecolor"; // empty: COLORTERM unset
    // More variables, or replacements (an empty value is still set).
    std::vector<std::pair<std::string, std::string>> env;
    // What the terminal answers besides device attributes: libvterm answers
    // DECRQSS (colours and cursor style, as xterm and kitty do); false
    // leaves it unanswered, as tmux does. kittyKeyboard answers the kitty
    // keyboard query ("CSI ? u") as kitty does.
    bool answersStatusRequests = true;
    bool kittyKeyboard = false;
    // Says it carries synchronized updates out (CSI ? 2026 $ p answered 2);
    // false: libvterm's own answer, 0, as xterm and rxvt-unicode answer.
    bool synchronizedUpdate = true;
    // false: the primary device attributes are never answered, as by a
    // terminal that answers nothing: the start waits its full time, and no
    // frame is held back for the terminal to catch up.
    bool answersAttributes = true;
    // The answer to the repeat question: 9 repeats any glyph (libvterm), 7
    // only ASCII (tmux), 3 none (rxvt-unicode, mosh).
    int repeatColumn = 9;
    // false: a terminal that shows one byte a cell (xterm in 8-bit mode),
    // Latin-1 above 0x9F.
    bool utf8 = true;
    // false: no libvterm screen, only the bytes (for sizes no screen could
    // hold); nothing answers the program's questions then.
    bool screen = true;
};

class Terminal {
  public:
    // Starts the program at once. The environment is a clean one: PATH, HOME
    // and the locale from ours, TERM and COLORTERM as given, the sanitizers
    // writing their reports to a file of this terminal (see SanitizerReport).
    explicit Terminal(Options options);
    // Kills the program if it still runs; a sanitizer report fails the test.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // --- Typing
    void Write(std::string_view bytes);
    void Signal(int sig);
    // A new window size: libvterm first, then the pty, whose size change
    // makes the kernel send SIGWINCH to the program.
    void Resize(int cols, int rows);
    // The terminal goes away: its side of the pty is closed, as when a
    // terminal window is closed or a connection drops. Only the program's
    // end can be awaited after it.
    void Hangup();

    // --- Waiting. Each polls the pty until the condition holds on a whole
    // frame (never in the middle of a synchronized update); a failure
    // carries the screen as it stands.
    ::testing::AssertionResult WaitFor(const std::function<bool()>& condition,
                                       std::string_view what,
                                       std::chrono::milliseconds timeout = kTimeout);
    ::testing::AssertionResult WaitForText(std::string_view text,
                                           std::chrono::milliseconds timeout = kTimeout);
    // Text at a place: row and column of its first character, 1-based.
    ::testing::AssertionResult WaitForTextAt(int col, int row, std::string_view text,
                                             std::chrono::milliseconds timeout = kTimeout);
    // For what must not happen: reads for the whole period and fails on any
    // output or on the program's end.
    ::testing::AssertionResult StaysQuietFor(std::chrono::milliseconds period);
    // Waits for the program's end and for the last of its output.
    ExitStatus WaitExit(std::chrono::milliseconds timeout = kTimeout);
    // Waits for the program's end reading nothing, as a terminal that has
    // stopped reading (its output stays in the pty).
    ExitStatus WaitExitUnread(std::chrono::milliseconds timeout = kTimeout);
    // Reads what is there, waiting up to timeout for the first bytes.
    void Pump(std::chrono::milliseconds timeout = 0ms);

    // --- The screen (after the program's end: the normal screen, since
    // libvterm keeps the alternate screen apart).
    int cols() const { return screen().cols(); }
    int rows() const { return screen().rows(); }
    Cell CellAt(int col, int row) const { return screen().CellAt(col, row); } // 1-based
    std::string Row(int row) const { return screen().Row(row); } // trailing blanks dropped
    // Columns col .. col+len-1 of a row, as they stand.
    std::string Text(int col, int row, int len) const { return screen().Text(col, row, len); }
    bool Contains(std::string_view text) const { return FindRow(text) != 0; }
    // The first row holding the text, 0 if none.
    int FindRow(std::string_view text) const { return screen().FindRow(text); }
    // Lines that scrolled off the top of the normal screen, oldest first.
    const std::vector<std::string>& Scrollback() const { return screen().Scrollback(); }
    // Scrollback and screen rows up to the last non-blank one.
    std::vector<std::string> History() const { return screen().History(); }
    std::pair<int, int> Cursor() const { return screen().Cursor(); } // column, row, 1-based
    bool CursorVisible() const { return screen().CursorVisible(); }
    bool AltScreen() const { return screen().AltScreen(); }
    int MouseMode() const { return screen().MouseMode(); } // VTERM_PROP_MOUSE_*: 0 none
    const testterm::VtScreen& screen() const { return term_.screen(); }
    std::string Dump() const;

    // Where an emulated 80-column screen of screenRows rows starts when
    // centred in this terminal (1-based terminal cells).
    int ScreenLeft() const { return (cols() - 80) / 2 + 1; }
    int ScreenTop(int screenRows) const { return (rows() - screenRows) / 2 + 1; }

    // --- The raw stream
    const std::string& Output() const { return term_.output(); }
    // The last setting of a DEC private mode in all the output so far.
    std::optional<bool> DecMode(int mode) const;

    ExitStatus status() const { return term_.process().status(); }
    pid_t pid() const { return term_.process().pid(); }
    std::string SanitizerReport() const;

  private:
    bool Finished() const;
    // The last read ended inside a frame: a synchronized update (?2026)
    // not ended yet, or a read that filled the kernel's buffer.
    bool MidFrame() const;

    TempDir logs_;
    testterm::Terminal term_;
};

// The last setting of a DEC private mode (CSI ? n h / CSI ? n l, also within
// a list such as "?1003;1006h") in a stretch of output; none when untouched.
std::optional<bool> DecModeIn(std::string_view bytes, int mode);

// --- The terminal given back

// The modes the reader sets, all put back in a stretch of its output (all of
// it, or from `from` on): the normal screen, the cursor shown, autowrap on,
// no mouse reports, no synchronized update left open.
void ExpectModesGivenBack(std::string_view bytes);
void ExpectModesGivenBack(const Terminal& t, size_t from = 0);
// Those modes in all the output, and the terminal as libvterm sees it: the
// normal screen, the cursor shown, no mouse reports.
void ExpectTerminalGivenBack(const Terminal& t);

// --- Stopped and brought back by a shell

// The program run by a shell with job control, which runs `script` with the
// program's path as $0.
Options UnderShell(Options program, std::string_view script, std::string shell = "/bin/bash");
// The script of a program stopped with Ctrl+Z, the shell's report of it,
// then fg.
inline constexpr std::string_view kStopThenFg = "\"$0\"; echo \"stopped: $?\"; fg";
// Types the key that stops the program (Ctrl+Z, or its kitty keyboard form)
// and waits for the shell's report "stopped: 148" (128 + SIGTSTP) that the
// script gives; `stretch` gets what the program wrote from the key to it.
::testing::AssertionResult StopsOn(Terminal& t, std::string* stretch,
                                   std::string_view key = "\x1a");

// The way out after Esc on the menu screen passes the closing picture: the
// picture viewer MRV2.DAT runs with the terminal handed over to it, or, where
// it cannot be started, the reader's report waits for a key. Waits for one or
// the other, then types a key now and then until the program has ended, and
// returns how it ended. Works with the real viewer and without one.
ExitStatus PassClosingPicture(Terminal& t, std::chrono::milliseconds timeout = kTimeout);

// A run without a terminal (tests/support/terminal/run.h); one that cannot
// be run to its end fails the test.
using testterm::Captured;
Captured RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& stdinPath = "/dev/null",
                            std::chrono::milliseconds timeout = kTimeout);

} // namespace e2e
