#include "viewer/terminal.h"

#include "viewer/input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace viewer::term {

namespace {

termios saved;
bool opened = false;
// What undoes Begin, written by Close and by the signal handlers; a fixed
// buffer, since a handler may not allocate.
char undo[256];
size_t undoLen = 0;
volatile sig_atomic_t closing = 0;
// Set while a drawing, which opens a synchronized update, is being written.
volatile sig_atomic_t drawing = 0;
int wakePipe[2] = {-1, -1};

void WriteRaw(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void Restore() {
    if (closing) return;
    closing = 1;
    if (drawing) WriteRaw("\x1b[?2026l", 8);
    WriteRaw(undo, undoLen);
    if (opened) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
}

void OnFatal(int sig) {
    Restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnResize(int) {
    int saved_errno = errno;
    char b = 'w';
    if (::write(wakePipe[1], &b, 1) < 0) {
    }
    errno = saved_errno;
}

uint64_t NowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// How long to wait for input at most: until the scanner's waiting sequence
// is due, or at most `limitMs` (-1: for ever).
int WaitFor(const InputScanner& scan, uint64_t now, int limitMs) {
    uint64_t due = scan.DeadlineMs();
    if (!due) return limitMs;
    int untilDue = due > now ? int(due - now) : 0;
    return limitMs < 0 ? untilDue : std::min(limitMs, untilDue);
}

// Reads what is there within timeoutMs; 0 on nothing, -1 on end or fault.
ssize_t ReadSome(char* buf, size_t size, int timeoutMs, bool* resized = nullptr) {
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int r = ::poll(p, 2, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (p[1].revents & POLLIN) {
        char drop[64];
        while (::read(wakePipe[0], drop, sizeof drop) > 0) {
        }
        if (resized) *resized = true;
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::read(STDIN_FILENO, buf, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
        return n <= 0 ? -1 : n;
    }
    return 0;
}

} // namespace

bool Present() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool Open() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    if (pipe(wakePipe) != 0) return false;
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    termios raw = saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Ctrl+C still interrupts; Ctrl+Z is only a key that ends the picture,
    // since a stopped viewer would leave the terminal in its modes.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    opened = true;
    struct sigaction sa {};
    sa.sa_handler = OnFatal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(sig, &sa, nullptr);
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        opened = false;
        return false;
    }
    return true;
}

namespace {

// What the reader typed while the terminal was being asked: the answers
// arrive among the keys, and a key pressed as the picture comes up still
// ends it once it is drawn.
InputScanner typedMeanwhile = InputScanner::ForSession();

} // namespace

void Ask(const std::string& queries, int timeoutMs, Probe& probe) {
    Write(queries);
    std::string replies;
    uint64_t deadline = NowMs() + uint64_t(timeoutMs);
    char buf[1024];
    for (uint64_t now = NowMs(); now < deadline; now = NowMs()) {
        ssize_t n = ReadSome(buf, sizeof buf, int(deadline - now));
        if (n < 0) break;
        replies.append(buf, size_t(n));
        typedMeanwhile.Feed(buf, size_t(n), NowMs());
        if (n > 0 && ParseProbeReplies(replies, probe)) break;
        if (replies.size() > 65536) break;
    }
}

TerminalSize Size() {
    TerminalSize t;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        t.cols = ws.ws_col;
        t.rows = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            t.cellWidth = ws.ws_xpixel / ws.ws_col;
            t.cellHeight = ws.ws_ypixel / ws.ws_row;
        }
    }
    return t;
}

namespace {

FoundModes foundModes;

void SetUndo(bool kittyImages) {
    std::string undoText = ModeChanges(foundModes, kittyImages).undo;
    // The handlers read the buffer: no signal while it changes.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    undoLen = std::min(undoText.size(), sizeof undo);
    std::memcpy(undo, undoText.data(), undoLen);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

} // namespace

void Begin(const FoundModes& found) {
    foundModes = found;
    SetUndo(false);
    Write(ModeChanges(found, false).on);
}

void DeleteKittyImagesAtEnd() {
    SetUndo(true);
}

void Close() {
    Restore();
}

void Write(const std::string& bytes) {
    WriteRaw(bytes.data(), bytes.size());
}

void WriteDrawing(const std::string& bytes) {
    drawing = 1;
    Write(bytes);
    drawing = 0;
}

Event Wait() {
    InputScanner scan = typedMeanwhile;
    typedMeanwhile = InputScanner::ForSession();
    char buf[4096];
    while (!scan.Ended()) {
        bool resized = false;
        // A lone Esc is told from the start of a sequence by a pause.
        ssize_t n = ReadSome(buf, sizeof buf, WaitFor(scan, NowMs(), -1), &resized);
        if (n < 0) return Event::Failed;
        scan.Feed(buf, size_t(n), NowMs());
        scan.Timeout(NowMs());
        if (scan.Ended()) break;
        if (resized) {
            // A sequence begun goes on after the picture is drawn again.
            typedMeanwhile = scan;
            return Event::Resized;
        }
    }
    // Read the rest: the tail of a sequence, and a pressed button's release
    // (for at most two seconds, in case the button is held).
    uint64_t quietUntil = NowMs() + 60, giveUp = NowMs() + 2000;
    for (;;) {
        uint64_t now = NowMs();
        uint64_t until = scan.ReleasePending() || scan.Midway() ? giveUp : quietUntil;
        if (now >= until) break;
        ssize_t n = ReadSome(buf, sizeof buf, WaitFor(scan, now, int(until - now)));
        if (n < 0) break;
        if (n > 0) {
            scan.Feed(buf, size_t(n), NowMs());
            quietUntil = NowMs() + 60;
        }
        scan.Timeout(NowMs());
    }
    return Event::Ended;
}

} // namespace viewer::term
