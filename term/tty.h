// The terminal device as both programs use it: raw mode, writing all of a
// string, the wake pipe, the window size, the clock, and the signals that
// would end a program with the terminal still in its modes (term::Session
// holds all of it together). Everything a signal
// handler may call is async-signal-safe and says so. docs/PROBE.md tells
// the order in which each program sets and gives back its modes.
#pragma once

#include <cstddef>
#include <csignal>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <termios.h>

namespace term {

// Raw mode from the modes the terminal was found in: bytes as typed, no
// echo, no line editing, no translation of CR or NL either way, 8-bit
// bytes; Ctrl+C and Ctrl+\ still raise their signals. Output is not
// processed (OPOST off): both programs place every line with cursor
// moves and write CR LF where they mean it. A read returns at once with
// what is there (VMIN 0, VTIME 0); callers poll first.
termios RawFrom(const termios& found);

// Every signal whose default action ends the process and that a handler
// can catch: the terminal is given back on each of them. SIGKILL cannot be
// caught; the picture viewer learns of a killed reader by its parent's
// death signal instead.
std::span<const int> EndingSignals();

// Only the terminal's foreground process group may change its modes; any
// other process that tries is stopped until it is brought to the
// foreground, which a dying or stopping program must never wait for. A
// terminal that is not the controlling one (tcgetpgrp fails) stops no one.
// Async-signal-safe.
bool InForeground(int fd);

// From a signal's handler: the signal again with its default action, here
// and now (it is unblocked first, as it is blocked while its handler runs):
// the end of the process, or a stop. Returns after a stop, once continued,
// or at once when the stop was thrown away (an orphaned process group).
// Async-signal-safe.
void RaiseDefault(int sig);

// From a SIGTSTP handler: stops as the default action would, and once
// continued puts `handler` back for the next stop. `continues` is the
// program's count of SIGCONTs, which its SIGCONT handler raises; false when
// it did not move, so the stop was thrown away (an orphaned process group:
// a program started as a session leader, by exec or as a terminal's
// command) and no SIGCONT will come to take the terminal back.
// Async-signal-safe.
bool StopHere(void (*handler)(int), const volatile sig_atomic_t& continues);

// Writes all of it to fd, going on after EINTR and partial writes. On
// EAGAIN it waits until the terminal takes more: a byte dropped inside an
// escape sequence would garble the screen. A terminal that takes nothing
// for kStallMs is lost; the rest is dropped and false returned. The wait
// has its deadline only on a non-blocking descriptor, such as the one
// OwnOutput gives: on a blocking one the kernel waits in write for as long
// as the terminal does not read. Async-signal-safe.
constexpr int kStallMs = 2000;
bool WriteAll(int fd, const char* data, size_t size);
inline bool WriteAll(int fd, std::string_view s) {
    return WriteAll(fd, s.data(), s.size());
}

// The terminal on fd opened again, in an open file description of the
// program's own that is non-blocking and closed on exec: writes to it keep
// WriteAll's deadline, while the description the shell and a child share
// stays blocking as it was. fd itself where the terminal cannot be opened
// again (another user's terminal after su, no /dev); then a write to a
// terminal that stopped reading waits in the kernel, and EndDeadline is
// what still ends the program.
int OwnOutput(int fd);

// From a handler on the way to a program's end: should the terminal's
// restore still wait in a write after `seconds`, SIGALRM (its default
// action) ends the program. Async-signal-safe.
void EndDeadline(unsigned seconds);

// How long either program waits for a key or a click before it ends by
// itself, from MRV_IDLE_SECONDS (whole seconds, at most a week), which the
// serving set-up sets (docs/SERVING.md); 0, for ever, when it is not set.
uint64_t IdleLimitMs();

// A pipe that a signal handler pokes so that a poll() on the read end
// wakes: both ends non-blocking and closed on exec.
class WakePipe {
  public:
    bool Open();
    int fd() const { return fds_[0]; }
    void Poke() const;  // async-signal-safe
    bool Drain() const; // reads it empty; true if it had been poked

  private:
    int fds_[2] = {-1, -1};
};

// The window's size as the kernel knows it. A size of 0 (some serial
// lines, containers, `script`) is unknown, not small: ask the terminal
// with kAskSize and read the answer with SizeFromPosition.
struct WindowSize {
    int cols = 0, rows = 0;
    int xpixel = 0, ypixel = 0; // 0 when the kernel does not know them
    bool Known() const { return cols > 0 && rows > 0; }
};
WindowSize ReadWindowSize(int fd);

// Saves the cursor, moves it as far right and down as the terminal lets
// it, asks where it is, and puts it back: the position report
// ("CSI rows ; cols R") is the window's size.
constexpr std::string_view kAskSize = "\0337\033[999;999H\033[6n\0338";
// The size in a cursor position report's parameters ("rows;cols"); unknown
// for anything else.
WindowSize SizeFromPosition(std::string_view params);

// The probe's wait, the same for both programs: until fd has input, take()
// is called to read it, and returns true once every answer is in (the
// device attributes, which come last) or nothing more can come. Gives up
// after timeoutMs (term::ProbeTimeoutMs) or when fd is hung up; true when
// take said so.
bool AwaitAnswers(int fd, int timeoutMs, const std::function<bool()>& take);

// The monotonic clock in milliseconds, the one both programs go by.
uint64_t NowMs();

// G0 designated as ASCII and shifted in (ESC ( B, SI): a terminal left in
// the line-drawing set by an earlier program shows letters again.
constexpr std::string_view kAsciiCharset = "\x1b(B\x0f";

} // namespace term
