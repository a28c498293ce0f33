// The terminal while a program holds it, one for each program (the reader
// and the picture viewer): raw mode, the bytes that take the terminal and
// give it back, kept for the signal handlers, the handlers of every signal
// that ends the program (term::EndingSignals), of a stop and a continue and
// of a resize, the wake pipe they poke, and the rounds of questions asked
// of the terminal. docs/PROBE.md tells the order in
// which each program sets and gives back its modes.
#pragma once

#include "term/probe_round.h"
#include "term/tty.h"

#include <csignal>
#include <cstddef>
#include <functional>
#include <string_view>
#include <sys/types.h>
#include <termios.h>

namespace term {

class Session {
  public:
    // What a program adds to the handlers: each is called from a signal
    // handler and must be async-signal-safe; null for nothing.
    struct Hooks {
        // An ending signal, before the terminal is given back: the reader
        // ends the picture viewer first, which gives back its own modes.
        void (*ending)(int sig) = nullptr;
        // A stop and a continue while the terminal is lent (Lend): the
        // reader passes them on to the child that has it.
        void (*stopLent)() = nullptr;
        void (*continueLent)() = nullptr;
    };
    struct Options {
        // Ctrl+Z stops the program. Off, it is only a key (a stop sent by a
        // shell or a parent still stops it).
        bool suspendKey = true;
        Hooks hooks;
    };

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // True when standard input and output are both a terminal.
    static bool Present();

    // Saves the terminal's modes, opens its output for writes with a
    // deadline (term::OwnOutput) and the wake pipe, and installs the
    // handlers. An ending signal that the program was started with ignored
    // (nohup, a shell's SIGPIPE) stays ignored. Changes nothing on the
    // terminal. False when there is no terminal or its modes cannot be
    // read; one session a process.
    bool Open(const Options& options);

    // What takes the terminal (written by Take and when the program is
    // continued in the foreground after a stop) and what gives it back (on
    // a stop, on Lend, on Leave and on an ending signal); `lastly` is added
    // where the terminal is given back for good, on Leave and on an ending
    // signal. Kept in fixed buffers for the handlers, copied with signals
    // blocked; what does not fit is cut.
    static constexpr size_t kKeptBytes = 256;
    void Keep(std::string_view take, std::string_view giveBack, std::string_view lastly = {});

    // Raw mode and the take bytes: from here the program holds the
    // terminal. False when raw mode cannot be set.
    bool Take();
    // Gives the terminal back for good, modes and bytes. Safe to call twice.
    void Leave();
    // Lends the terminal to a child program, given back as it was found;
    // Reclaim takes it again, or leaves it to the next continue when the
    // program was stopped in the meantime.
    void Lend();
    void Reclaim();

    // True while the program's modes are on the terminal: taken, not
    // stopped, not lent, not left. Only then may it draw.
    bool Holding() const;

    // Writes all of it to the terminal; false when the terminal took
    // nothing for term::kStallMs and the rest was dropped.
    bool Write(const char* data, size_t size) const;
    bool Write(std::string_view s) const { return Write(s.data(), s.size()); }
    // Writes a drawing that opens a synchronized update: a signal that gives
    // the terminal back while it is written closes the update first.
    bool WriteUpdate(std::string_view s);

    // Asks a round of questions and waits for its answers: take() is called
    // whenever the terminal has sent something, reads it and says whether
    // every answer is in (the round's fence came) or nothing more can
    // come. Gives up after timeoutMs (term::ProbeTimeoutMs) or when the
    // terminal hangs up; false when the questions could not be written.
    bool Ask(const ProbeRound& round, int timeoutMs, const std::function<bool()>& take) const;

    // Readable when a signal wants the program's attention; Drain reads it
    // empty and says what happened.
    int WakeFd() const { return wake_.fd(); }
    struct Wake {
        bool resized = false;
        bool continued = false;
    };
    Wake Drain();

  private:
    static void OnEnding(int sig);
    static void OnStop(int sig);
    static void OnContinue(int sig);
    static void OnResize(int sig);
    void GiveBack(bool forGood, bool modes = true);
    void TakeAgain();

    Options options_;
    termios saved_{}, raw_{};
    bool opened_ = false;
    int out_ = -1;
    pid_t parent_ = 0; // the parent at Open
    WakePipe wake_;
    struct Kept {
        char take[kKeptBytes], giveBack[kKeptBytes], lastly[kKeptBytes];
        size_t takeLen = 0, giveBackLen = 0, lastlyLen = 0;
    } kept_;
    // The program's hold on the terminal, read by the handlers.
    volatile sig_atomic_t taken_ = 0;   // between Take and Leave
    volatile sig_atomic_t lent_ = 0;    // a child program has it
    volatile sig_atomic_t stopped_ = 0; // given back for a stop
    volatile sig_atomic_t updating_ = 0;
    volatile sig_atomic_t continues_ = 0; // SIGCONTs seen
    volatile sig_atomic_t resized_ = 0, continued_ = 0;
};

} // namespace term
