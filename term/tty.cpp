/*
 * Wraps the POSIX calls for terminal modes, signals, writes and waits that the session code builds
 * on. Apart from the signal list, built once on first use, and the two pipe ends in a WakePipe,
 * nothing is kept between calls. StopHere stops through RaiseDefault and then has to put its
 * handler back, as that call leaves the default action behind. The two waiting loops measure time
 * differently: WriteAll adds up fixed steps, AwaitAnswers goes by a deadline on the NowMs clock.
 * Failures come back as plain values: false, an unknown size, or the descriptor passed in.
 */
#include "term/tty.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace term {

termios RawFrom(const termios& found) {
    termios raw = found;
    raw.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
    raw.c_oflag &= ~tcflag_t(OPOST);
    // On Linux CS8 sets both character-size bits, so or-ing it in is enough without clearing CSIZE
    // first.
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

std::span<const int> EndingSignals() {
    // The realtime signals' numbers are known only at run time.
    static const auto list = [] {
        struct List {
            std::array<int, 96> sig{};
            size_t n = 0;
        } l;
        for (int s : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                      SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                      SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS})
            l.sig[l.n++] = s;
        // The 22 signals named above leave 74 slots; the test on l.n keeps a longer realtime range
        // from running past the array.
        for (int s = SIGRTMIN; s <= SIGRTMAX && l.n < l.sig.size(); ++s)
            l.sig[l.n++] = s;
        return l;
    }();
    return {list.sig.data(), list.n};
}

bool InForeground(int fd) {
    pid_t fg = tcgetpgrp(fd);
    return fg < 0 || fg == getpgrp();
}

void RaiseDefault(int sig) {
    // The default action goes in before the unblock: a second `sig` already pending is delivered
    // at the unblock and would otherwise run the handler again.
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

bool StopHere(void (*handler)(int), const volatile sig_atomic_t& continues) {
    // Read before the stop: with 3 here and one SIGCONT counted meanwhile, the last line compares
    // 4 with 3 and returns true.
    sig_atomic_t before = continues;
    RaiseDefault(SIGTSTP);
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    return continues != before;
}

bool WriteAll(int fd, const char* data, size_t size) {
    int waited = 0;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            waited = 0;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited < kStallMs) {
            // A fixed step, so that a signal interrupting the wait costs
            // at most one step of the budget.
            constexpr int kStepMs = 50;
            pollfd p{fd, POLLOUT, 0};
            // A timeout, an interrupted poll and an error without POLLOUT each cost a full step,
            // so 40 such rounds (2000 / 50) without a byte written use up the budget.
            if (::poll(&p, 1, kStepMs) == 0 || (p.revents & POLLOUT) == 0) waited += kStepMs;
            continue;
        }
        return false;
    }
    return true;
}

// The result may be fd itself, so a caller must compare the two before closing it.
int OwnOutput(int fd) {
    char name[256];
    struct stat was {
    }, now{};
    if (!isatty(fd) || ttyname_r(fd, name, sizeof name) != 0 || fstat(fd, &was) != 0) return fd;
    int own = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0) return fd;
    // The name may stand for another device by now (a pty freed and taken
    // again, a container's /dev): only the same terminal will do.
    if (fstat(own, &now) != 0 || now.st_rdev != was.st_rdev || !isatty(own)) {
        ::close(own);
        return fd;
    }
    return own;
}

void EndDeadline(unsigned seconds) {
    // SIGALRM is one of EndingSignals, so it may have a handler or be blocked; both are undone
    // before the alarm is set.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGALRM, &dfl, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    alarm(seconds);
}

uint64_t IdleLimitMs() {
    const char* v = std::getenv("MRV_IDLE_SECONDS");
    if (!v || !*v) return 0;
    uint64_t seconds = 0;
    for (const char* c = v; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        seconds = seconds * 10 + uint64_t(*c - '0');
        // Checked after each digit, so a long string cannot overflow the sum; 604800 passes,
        // 604801 gives 0.
        if (seconds > 7 * 24 * 3600) return 0;
    }
    return seconds * 1000;
}

bool WakePipe::Open() {
    if (fds_[0] >= 0) return true;
    if (::pipe(fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return false;
    }
    for (int fd : fds_) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

void WakePipe::Poke() const {
    int e = errno;
    char c = 1;
    // A full pipe refuses the byte, which loses nothing: its read end is readable already.
    if (fds_[1] >= 0) (void)!::write(fds_[1], &c, 1);
    errno = e;
}

bool WakePipe::Drain() const {
    bool poked = false;
    char buf[64];
    while (fds_[0] >= 0 && ::read(fds_[0], buf, sizeof buf) > 0)
        poked = true;
    return poked;
}

WindowSize ReadWindowSize(int fd) {
    WindowSize s;
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return s;
    s.cols = ws.ws_col;
    s.rows = ws.ws_row;
    s.xpixel = ws.ws_xpixel;
    s.ypixel = ws.ws_ypixel;
    return s;
}

uint64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

bool AwaitAnswers(int fd, int timeoutMs, const std::function<bool()>& take) {
    const uint64_t deadline = NowMs() + uint64_t(std::max(timeoutMs, 0));
    for (uint64_t now = NowMs(); now < deadline; now = NowMs()) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, int(deadline - now));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        // Input is taken before the hang-up is looked at, as poll can report both at once.
        if ((p.revents & POLLIN) && take()) return true;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false; // nothing more comes
    }
    return false;
}

WindowSize SizeFromPosition(std::string_view params) {
    WindowSize s;
    int v[2] = {0, 0}, n = 0;
    // "24;80" fills v[0] with 24, moves on at the semicolon and fills v[1] with 80. A second
    // semicolon fails. A number can reach 99999 at most, so the int cannot overflow, and the check
    // below turns away five digits.
    for (char c : params) {
        if (c == ';' && n == 0) {
            n = 1;
        } else if (c >= '0' && c <= '9' && v[n] < 10000) {
            v[n] = v[n] * 10 + (c - '0');
        } else {
            return {};
        }
    }
    if (n != 1 || v[0] == 0 || v[1] == 0 || v[0] >= 10000 || v[1] >= 10000) return {};
    s.rows = v[0];
    s.cols = v[1];
    return s;
}

} // namespace term
