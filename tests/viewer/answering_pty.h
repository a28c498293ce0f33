// A program in a pseudo-terminal whose far end answers its queries as a
// chosen terminal would (sixel, kitty graphics, neither, or nothing at all),
// for the viewer's tests and its benchmark. The output is kept raw: what
// matters here is which way the program drew, not the screen.
#pragma once

#include "tests/support/terminal/pty_process.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace answering {

struct Answers {
    const char* name;
    const char* attributes; // the answer to CSI c; nullptr: nothing is ever answered
    bool kitty;             // the kitty graphics query is answered OK
    int delayMs = 0;        // each round is answered this late (a slow link)
};
// As measured (xterm 379 in vt340 mode and plain, kitty 0.26).
inline constexpr Answers kXtermSixel{"xterm with sixel", "\x1b[?63;1;2;4;6;9;15;16;22;28c", false};
inline constexpr Answers kXterm{"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false};
inline constexpr Answers kKitty{"kitty", "\x1b[?62;c", true};
inline constexpr Answers kSilent{"a terminal that answers nothing", nullptr, false};

struct Size {
    int cols = 100, rows = 40, cellWidth = 10, cellHeight = 20;
};

class Pty {
  public:
    // Starts argv (argv[0] a path) with TERM=xterm-256color,
    // COLORTERM=truecolor and no TMUX, plus env.
    Pty(const std::vector<std::string>& argv, Answers answers, Size size = {},
        const std::vector<std::pair<std::string, std::string>>& env = {});
    // The program is killed, if it still runs, when its Pty goes.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return process_.ok(); }
    pid_t pid() const { return process_.pid(); }
    // Reads and answers until done(output) holds or the output ends (true),
    // or timeout passes (false).
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds timeout);
    void Write(std::string_view bytes);
    // Reads to the end and waits for the program's end.
    testterm::ExitStatus Finish(std::chrono::milliseconds timeout);
    const std::string& output() const { return output_; }

  private:
    Answers answers_;
    testterm::PtyProcess process_;
    size_t answered_ = 0;
    std::string output_;
};

// The viewer's drawing has been written: its synchronized update has ended.
bool DrawingDone(const std::string& output);
// Where that drawing ends in the output (past its last byte), or npos.
size_t DrawingEnd(const std::string& output);

} // namespace answering
