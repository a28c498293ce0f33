#include "platform/tty_modes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

namespace tty {

namespace {

// Alternate screen, autowrap off (writing the last cell must not scroll),
// cursor hidden until a frame places it, any-motion mouse reports in SGR
// form.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1003h\x1b[?1006h";
// The same after a child program, which had the alternate screen from us:
// ?1047 goes back to it without saving the cursor again, so the cursor that
// ?1049 saved on the normal screen is still the one given back at the end.
constexpr char kResumeModes[] = "\x1b[?1047h\x1b[?7l\x1b[?25l\x1b[?1003h\x1b[?1006h";
constexpr char kLeaveRaw[] = "\x1b[?1006l\x1b[?1003l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";
constexpr char kLeaveScreen[] = "\x1b[?1049l";

termios saved;
bool entered = false;
volatile sig_atomic_t active = 0; // our modes are on the terminal
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizedFlag = 0, continuedFlag = 0;

void RawWrite(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(STDOUT_FILENO, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

void ApplyRaw() {
    termios raw = saved;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
}

// Everything here is async-signal-safe: write and tcsetattr.
void RestoreModes(bool leaveScreen) {
    RawWrite(kLeaveRaw, sizeof kLeaveRaw - 1);
    if (leaveScreen) RawWrite(kLeaveScreen, sizeof kLeaveScreen - 1);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
}

void EnterModes() {
    ApplyRaw();
    RawWrite(kEnterModes, sizeof kEnterModes - 1);
}

void Poke() {
    char c = 1;
    if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], &c, 1);
}

// Ctrl+C, SIGTERM, SIGHUP and crashes: give the terminal back, then die of
// the same signal so the shell sees the usual status.
void OnFatal(int sig) {
    if (active) RestoreModes(true);
    active = 0;
    std::signal(sig, SIG_DFL);
    raise(sig);
}

volatile sig_atomic_t continues = 0; // SIGCONTs seen

void OnContinue(int);

void OnStop(int) {
    int e = errno;
    if (active) RestoreModes(true);
    sig_atomic_t before = continues;
    std::signal(SIGTSTP, SIG_DFL);
    // SIGTSTP is blocked while its handler runs: unblock it, so the stop
    // happens here and now, or is thrown away here and now.
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    if (continues == before) {
        // The stop was thrown away (an orphaned process group: the reader
        // started as a session leader, by exec or as a terminal's command),
        // so no SIGCONT will come to take the terminal back: take it now.
        OnContinue(SIGCONT);
    }
    errno = e;
}

void OnContinue(int) {
    int e = errno;
    continues = continues + 1;
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (active) EnterModes();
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

} // namespace

bool Enter() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    if (pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        Install(sig, OnFatal, SA_RESETHAND);
    Install(SIGTSTP, OnStop, 0);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    EnterModes();
    entered = true;
    active = 1;
    return true;
}

void Leave() {
    if (!entered) return;
    active = 0;
    RestoreModes(true);
    entered = false;
}

void Suspend() {
    if (!active) return;
    active = 0;
    RestoreModes(false);
}

void Resume() {
    if (!entered || active) return;
    ApplyRaw();
    RawWrite(kResumeModes, sizeof kResumeModes - 1);
    active = 1;
}

int WakeFd() {
    return wakePipe[0];
}

Wake Drain() {
    char buf[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], buf, sizeof buf) > 0) {
    }
    Wake w;
    w.resized = resizedFlag;
    w.continued = continuedFlag;
    resizedFlag = 0;
    continuedFlag = 0;
    return w;
}

void Write(const char* data, unsigned long size) {
    RawWrite(data, size);
}

} // namespace tty
