// A program in a pseudo-terminal, read through libvterm: what it writes is
// kept (or only counted), shown on a libvterm screen, and cut into frames as
// a terminal would show them; libvterm's answers to its questions go back to it, as a real
// terminal's would. No test framework: the e2e harness (tests/e2e/harness.h)
// is the gtest face of it, bench/vt.h the benchmarks'.
#pragma once

#include "tests/support/terminal/pty_process.h"
#include "tests/support/terminal/streams.h"
#include "tests/support/terminal/vt_screen.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testterm {

struct TerminalOptions {
    Launch launch;
    bool screen = true; // false: count the bytes only, no libvterm
    bool utf8 = true;   // false: one byte a cell
    // false: libvterm's DCS answers (DECRQSS: colours and cursor style, as
    // xterm and kitty answer) are held back, as tmux and terminals of 256
    // or 16 colours do; the device attributes still go.
    bool answersStatusRequests = true;
    // Answers the kitty keyboard query ("CSI ? u") as kitty does, ahead of
    // the device attributes that follow it.
    bool kittyKeyboard = false;
    // Answers the synchronized-update question (CSI ? 2026 $ p) as a
    // terminal that carries such updates out does (2: reset), in place of
    // libvterm's 0 (not known); libvterm itself draws every byte at once,
    // and the frames are cut as such a terminal would show them.
    bool synchronizedUpdate = true;
    // false: the primary device attributes are never answered.
    bool answersAttributes = true;
    // The column of the answer to the reader's repeat question (after a box
    // line repeated twice and an X four times): libvterm repeats any glyph
    // (9); 7 answers as tmux does (ASCII only), 3 as a terminal that repeats
    // nothing (rxvt-unicode, mosh, GNU screen). libvterm still carries out
    // whatever comes.
    int repeatColumn = 9;
    bool keepOutput = true; // false: the output is not kept, only counted
    // A marker the program writes after each frame (the benchmarks' ncurses
    // peer); empty: a frame ends at the end of a read that leaves no
    // synchronized update open (streams.h).
    std::string frameEnd;
    // How long an answer may wait for the program to take it; 0: one try.
    std::chrono::milliseconds answerTimeout{0};
};

class Terminal {
  public:
    explicit Terminal(TerminalOptions options);
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    PtyProcess& process() { return process_; }
    const PtyProcess& process() const { return process_; }
    bool hasScreen() const { return screen_ != nullptr; }
    VtScreen& screen() { return *screen_; }
    const VtScreen& screen() const { return *screen_; }

    // Reads what is there (waiting up to timeout for the first bytes) onto
    // the screen; false at the end of the output.
    bool Pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Types bytes, reading what the program writes meanwhile so that neither
    // side blocks the other; the count of bytes not written by timeout.
    size_t Write(std::string_view bytes, std::chrono::milliseconds timeout);
    // libvterm first, then the pty, whose size change sends SIGWINCH.
    void Resize(int cols, int rows);

    // Called at each frame end, once the frame is on the screen.
    std::function<void()> onFrame;
    // Called with every stretch of output as it is read.
    std::function<void(std::string_view)> onOutput;

    const std::string& output() const { return output_; }
    uint64_t bytes() const { return bytes_; }
    uint64_t frames() const { return frames_.frames(); }
    // The last read ended inside a frame (without a frame marker).
    bool midFrame() const { return frames_.midFrame(); }
    // Bytes of answers the program did not take in time.
    size_t answersLost() const { return answersLost_; }

  private:
    void Answer(std::string_view answer);
    void Take(std::string_view chunk);
    void Show(std::string_view bytes);

    TerminalOptions options_;
    std::unique_ptr<VtScreen> screen_;
    PtyProcess process_;
    FrameCutter frames_;
    DcsHolder dcs_;
    std::string output_;
    uint64_t bytes_ = 0;
    size_t answersLost_ = 0;
};

} // namespace testterm
