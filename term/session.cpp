#include "term/session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace term {

namespace {

// The one session of the process, for the handlers.
Session* active = nullptr;

// Whatever was in flight, an update is ended first, so that the terminal
// shows what follows.
constexpr char kEndUpdate[] = "\x1b[?2026l";

void Install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// A program in the background that sets the terminal's modes is stopped
// until it is in the foreground again; one that is not there leaves them
// to the shell.
bool Foreground() {
    return InForeground(STDOUT_FILENO);
}

// Keeps `text` in `buffer`; no handler runs while it changes.
void KeepIn(std::string_view text, char* buffer, size_t& len) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    len = std::min(text.size(), Session::kKeptBytes);
    if (len) std::memcpy(buffer, text.data(), len);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

} // namespace

Session::~Session() {
    Leave();
    if (active == this) active = nullptr;
}

bool Session::Present() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool Session::Open(const Options& options) {
    if (opened_ || active) return false;
    if (!Present() || tcgetattr(STDIN_FILENO, &saved_) != 0) return false;
    if (!wake_.Open()) return false;
    options_ = options;
    raw_ = RawFrom(saved_);
    if (!options_.suspendKey) raw_.c_cc[VSUSP] = _POSIX_VDISABLE;
    out_ = OwnOutput(STDOUT_FILENO);
    parent_ = getppid();
    opened_ = true;
    active = this;
    for (int sig : EndingSignals()) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        Install(sig, OnEnding, SA_RESETHAND);
    }
    Install(SIGTSTP, OnStop, 0);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    return true;
}

void Session::Keep(std::string_view take, std::string_view giveBack, std::string_view lastly) {
    KeepIn(take, kept_.take, kept_.takeLen);
    KeepIn(giveBack, kept_.giveBack, kept_.giveBackLen);
    KeepIn(lastly, kept_.lastly, kept_.lastlyLen);
}

// TCSANOW: TCSADRAIN would wait until the terminal has read everything
// written, which one that stopped reading never does. Nothing written is
// changed by it, since output is not processed. Async-signal-safe.
void Session::TakeAgain() {
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_);
    WriteAll(out_, kept_.take, kept_.takeLen);
}

bool Session::Take() {
    if (!opened_ || taken_) return false;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_) != 0) return false;
    WriteAll(out_, kept_.take, kept_.takeLen);
    taken_ = 1;
    return true;
}

// One write, so that a terminal that stopped reading costs one deadline;
// the modes found put back unless `modes` is false. Async-signal-safe:
// write and tcsetattr.
void Session::GiveBack(bool forGood, bool modes) {
    char all[sizeof kEndUpdate + 2 * kKeptBytes];
    size_t n = 0;
    auto add = [&](const char* p, size_t len) {
        for (size_t i = 0; i < len && n < sizeof all; ++i)
            all[n++] = p[i];
    };
    if (updating_) add(kEndUpdate, sizeof kEndUpdate - 1);
    add(kept_.giveBack, kept_.giveBackLen);
    if (forGood) add(kept_.lastly, kept_.lastlyLen);
    WriteAll(out_, all, n);
    if (modes) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void Session::Leave() {
    if (!taken_) return;
    bool hold = !stopped_;
    taken_ = 0;
    if (hold) GiveBack(true);
}

// The child gets the terminal as the shell had it.
void Session::Lend() {
    if (!Holding()) return;
    lent_ = 1;
    GiveBack(false);
}

void Session::Reclaim() {
    if (!taken_ || !lent_) return;
    lent_ = 0;
    if (!Foreground()) {
        stopped_ = 1; // stopped meanwhile: the next continue in the foreground takes it
        return;
    }
    TakeAgain();
    stopped_ = 0;
}

bool Session::Holding() const {
    return taken_ && !lent_ && !stopped_;
}

bool Session::Write(const char* data, size_t size) const {
    return WriteAll(out_, data, size);
}

bool Session::WriteUpdate(std::string_view s) {
    updating_ = 1;
    bool ok = Write(s);
    updating_ = 0;
    return ok;
}

bool Session::Ask(const ProbeRound& round, int timeoutMs, const std::function<bool()>& take) const {
    if (!Write(round.Questions())) return false;
    AwaitAnswers(STDIN_FILENO, timeoutMs, take);
    return true;
}

Session::Wake Session::Drain() {
    wake_.Drain();
    Wake w;
    w.resized = resized_;
    w.continued = continued_;
    resized_ = 0;
    continued_ = 0;
    return w;
}

// Ctrl+C, SIGTERM, SIGHUP, crashes and every other signal that would end
// the program: give the terminal back, then die of the same signal so that
// the shell sees the usual status. A program that gave it back already, or
// that another job has it from, writes nothing and ends at once. Where the
// terminal could not be opened non-blocking, a give-back that waits in
// write past the deadline ends of SIGALRM.
//
// A program whose parent died while it held the terminal (the viewer, on
// the hang-up of the reader's death) may find the shell has taken the
// terminal back for the ended job before this handler runs: its own bytes
// are still on the terminal and nobody else is left to undo them, so it
// writes them all the same, and leaves the shell's modes alone.
void Session::OnEnding(int sig) {
    Session* s = active;
    if (s && s->options_.hooks.ending) s->options_.hooks.ending(sig);
    EndDeadline(kStallMs / 1000 + 1);
    if (s && s->taken_ && !s->stopped_) {
        if (Foreground())
            s->GiveBack(true);
        else if (getppid() != s->parent_)
            s->GiveBack(true, false);
    }
    if (s) s->taken_ = 0;
    RaiseDefault(sig);
}

// A stop gives the terminal back as it was found, and a continue in the
// foreground takes it again; the program draws everything anew (Drain says
// continued). A child that has the terminal gives it back and stops by
// itself; the program's own modes are off while it runs.
void Session::OnStop(int) {
    int e = errno;
    Session* s = active;
    if (s) {
        if (s->lent_ && s->options_.hooks.stopLent) s->options_.hooks.stopLent();
        if (s->Holding() && Foreground()) {
            s->GiveBack(false);
            s->stopped_ = 1;
        }
        // A stop thrown away is never continued: take the terminal back now.
        if (!StopHere(OnStop, s->continues_)) OnContinue(SIGCONT);
    }
    errno = e;
}

void Session::OnContinue(int) {
    int e = errno;
    Session* s = active;
    if (s) {
        s->continues_ = s->continues_ + 1;
        // Continued in the background (bg), the terminal stays the shell's;
        // the next fg continues the program again in the foreground.
        if (s->taken_ && s->stopped_ && !s->lent_ && Foreground()) {
            s->TakeAgain();
            s->stopped_ = 0;
        }
        // fg continues the whole job, a child with it; a SIGCONT sent to
        // the program alone is passed on.
        if (s->lent_ && s->options_.hooks.continueLent) s->options_.hooks.continueLent();
        s->continued_ = 1;
        s->wake_.Poke();
    }
    errno = e;
}

void Session::OnResize(int) {
    int e = errno;
    if (Session* s = active) {
        s->resized_ = 1;
        s->wake_.Poke();
    }
    errno = e;
}

} // namespace term
