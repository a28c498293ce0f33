#include "host/terminal/tty_modes.h"

#include "host/terminal/child.h"
#include "term/tty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace tty {

namespace {

// Alternate screen, G0 the ASCII set (whatever an earlier program left),
// autowrap off (writing the last cell must not scroll), cursor hidden until
// a frame places it; then any-motion mouse reports in SGR form, where mouse
// reporting may be on.
constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kEnterModes[] = "\x1b(B\x0f\x1b[?7l\x1b[?25l";
constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kKittyPush[] = "\x1b[>1u";
// Whatever was in flight, a synchronized update is ended first, so the
// terminal shows what follows.
constexpr char kEndUpdate[] = "\x1b[?2026l";
constexpr char kKittyPop[] = "\x1b[<u";
constexpr char kLeaveRaw[] = "\x1b[?1006l\x1b[?1003l\x1b[0m\x1b[?7h";
constexpr char kLeaveScreen[] = "\x1b[?1049l";

termios saved;
term::WakePipe wakePipe;
// The terminal's output, non-blocking in a description of the reader's own
// where it can be (term::OwnOutput), so that every write has a deadline.
int out = STDOUT_FILENO;
volatile sig_atomic_t resizedFlag = 0, continuedFlag = 0;

// The reader's hold on the terminal, read by the signal handlers.
volatile sig_atomic_t entered = 0;   // between Enter and Leave
volatile sig_atomic_t suspended = 0; // a child program has it
volatile sig_atomic_t givenBack = 0; // given back for a stop

// The strings to enter and leave with, made ahead so that a signal
// handler only writes them. Two copies of each: the handlers read the one
// that `current` names while the other is made.
struct Strings {
    char enter[80];
    char leave[128];
    char size[32];
    int enterLen, leaveLen, sizeLen;
};
Strings strings[2];
volatile sig_atomic_t current = 0;
int cursorStyle = -1;
bool kitty = false;
bool mouse = true;
int giveCols = 0, giveRows = 0;

void Build() {
    // No handler runs while the new copy is made and put in force.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    Strings& s = strings[1 - current];
    s.enterLen = std::snprintf(s.enter, sizeof s.enter, "%s%s%s%s", kEnterScreen, kEnterModes,
                               mouse ? kMouseOn : "", kitty ? kKittyPush : "");
    s.leaveLen =
        std::snprintf(s.leave, sizeof s.leave, "%s%s%s\x1b[%d q\x1b[?25h", kEndUpdate,
                      kitty ? kKittyPop : "", kLeaveRaw, cursorStyle < 0 ? 0 : cursorStyle);
    s.sizeLen = giveCols > 0 && giveRows > 0
                    ? std::snprintf(s.size, sizeof s.size, "\x1b[8;%d;%dt", giveRows, giveCols)
                    : 0;
    current = 1 - current;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool RawWrite(const char* s, size_t n) {
    return term::WriteAll(out, s, n);
}

bool Foreground() {
    return term::InForeground(STDOUT_FILENO);
}

// TCSANOW: TCSADRAIN would wait until the terminal has read everything
// written, which one that stopped reading never does. Nothing written is
// changed by it, since output is processed as it is written.
void ApplyRaw() {
    termios raw = term::RawFrom(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Everything here is async-signal-safe: write and tcsetattr. One write, so
// that a terminal that stopped reading costs one deadline, not three.
void RestoreModes(bool leaveScreen, bool giveBackSize) {
    const Strings& s = strings[current];
    char all[sizeof s.leave + sizeof kLeaveScreen + sizeof s.size];
    size_t n = 0;
    auto add = [&](const char* p, size_t len) {
        for (size_t i = 0; i < len && n < sizeof all; ++i)
            all[n++] = p[i];
    };
    add(s.leave, size_t(s.leaveLen));
    if (leaveScreen) add(kLeaveScreen, sizeof kLeaveScreen - 1);
    if (giveBackSize) add(s.size, size_t(s.sizeLen));
    RawWrite(all, n);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void EnterModes() {
    ApplyRaw();
    const Strings& s = strings[current];
    RawWrite(s.enter, size_t(s.enterLen));
}

void Poke() {
    wakePipe.Poke();
}

// Ctrl+C, SIGTERM, SIGHUP, crashes and every other signal that would end
// the reader: give the terminal back, then die of the same signal so the
// shell sees the usual status. A reader that gave the terminal back
// already, or that another job has it from, writes nothing and ends at
// once. The picture viewer, when it runs, ends first and gives back its
// own modes before the reader's are put back.
// Where the terminal could not be opened non-blocking, a restore that
// waits in write past the deadline ends of SIGALRM.
void OnFatal(int sig) {
    EndChild(sig == SIGTERM || sig == SIGHUP ? sig : SIGTERM);
    term::EndDeadline(term::kStallMs / 1000 + 1);
    if (entered && !givenBack && Foreground()) RestoreModes(true, true);
    entered = 0;
    term::RaiseDefault(sig);
}

volatile sig_atomic_t continues = 0; // SIGCONTs seen

void OnContinue(int);

void OnStop(int) {
    int e = errno;
    // A child that has the terminal (the picture viewer) gives it back and
    // stops by itself, and puts its picture up again when continued; the
    // reader's own modes are off while it runs.
    if (suspended) StopChild();
    if (entered && !givenBack && !suspended && Foreground()) {
        RestoreModes(true, false);
        givenBack = 1;
    }
    // A stop thrown away is never continued: take the terminal back now.
    if (!term::StopHere(OnStop, continues)) OnContinue(SIGCONT);
    errno = e;
}

void OnContinue(int) {
    int e = errno;
    continues = continues + 1;
    // Continued in the background (bg), the terminal stays the shell's;
    // the next fg continues the reader again in the foreground.
    if (entered && givenBack && !suspended && Foreground()) {
        EnterModes();
        givenBack = 0;
    }
    // fg continues the whole job, the child with it; a SIGCONT sent to the
    // reader alone is passed on.
    if (suspended) ContinueChild();
    continuedFlag = 1;
    Poke();
    errno = e;
}

void OnResize(int) {
    int e = errno;
    resizedFlag = 1;
    Poke();
    errno = e;
}

void Install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// An ending signal that the reader was started with ignored (nohup, a
// shell's SIGPIPE) stays ignored.
void InstallEnding(int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    Install(sig, OnFatal, SA_RESETHAND);
}

} // namespace

bool Enter(bool mouseReports) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    if (out == STDOUT_FILENO) out = term::OwnOutput(STDOUT_FILENO);
    wakePipe.Open();
    mouse = mouseReports;
    Build();
    for (int sig : term::EndingSignals())
        InstallEnding(sig);
    Install(SIGTSTP, OnStop, 0);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    EnterModes();
    entered = 1;
    return true;
}

void Leave() {
    if (!entered) return;
    bool hold = !givenBack;
    entered = 0;
    if (hold) RestoreModes(true, true);
}

// The child gets the terminal as the shell had it, on the normal screen,
// and the reader comes back the way it came in. Not every terminal lets a
// program return to an alternate screen it is still on, or tells whether
// it is on one (alacritty 0.11 ignores ?1047h and answers no DECRQM), so
// the reader leaves it: the child's own ?1049 pair then saves and puts
// back the cursor where the shell had it, and the reader's ?1049h saves it
// there again for the farewell lines.
void Suspend() {
    if (!Holding()) return;
    suspended = 1;
    RestoreModes(true, false);
}

void Resume() {
    if (!entered || !suspended) return;
    suspended = 0;
    if (!Foreground()) {
        givenBack = 1; // stopped meanwhile: fg takes it back
        return;
    }
    EnterModes();
    givenBack = 0;
}

bool Holding() {
    return entered && !suspended && !givenBack;
}

void SetCursorStyle(int style) {
    cursorStyle = style >= 0 && style <= 6 ? style : -1;
    Build();
}

void SetSizeToGiveBack(int cols, int rows) {
    if (cols == giveCols && rows == giveRows) return;
    giveCols = cols;
    giveRows = rows;
    Build();
}

void SetKittyKeyboard(bool on) {
    if (on == kitty) return;
    kitty = on;
    Build();
    if (Holding())
        RawWrite(on ? kKittyPush : kKittyPop, on ? sizeof kKittyPush - 1 : sizeof kKittyPop - 1);
}

int WakeFd() {
    return wakePipe.fd();
}

Wake Drain() {
    wakePipe.Drain();
    Wake w;
    w.resized = resizedFlag;
    w.continued = continuedFlag;
    resizedFlag = 0;
    continuedFlag = 0;
    return w;
}

bool Write(const char* data, unsigned long size) {
    return RawWrite(data, size);
}

} // namespace tty
