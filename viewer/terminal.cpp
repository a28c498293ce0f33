#include "viewer/terminal.h"

#include "viewer/input.h"
#include "term/tty.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace viewer::tty {

namespace {

termios saved, raw;
bool opened = false;
// What undoes Begin, written by Close and by the signal handlers; a fixed
// buffer, since a handler may not allocate. And what Begin wrote, for the
// way back after a stop.
char undo[256], redo[128];
size_t undoLen = 0, redoLen = 0;
volatile sig_atomic_t closing = 0;
// Set while a drawing, which opens a synchronized update, is being written.
volatile sig_atomic_t drawing = 0;
// Given back for a stop, and not yet taken again.
volatile sig_atomic_t stopped = 0;
volatile sig_atomic_t continues = 0; // SIGCONTs seen
// Poked on a resize and on the way back from a stop: both draw anew.
::term::WakePipe wake;

// The terminal's output, non-blocking in a description of the viewer's own
// where it can be (term::OwnOutput), so that every write has a deadline.
int out = STDOUT_FILENO;

void WriteRaw(const char* data, size_t size) {
    ::term::WriteAll(out, data, size);
}

// A viewer continued in the background (bg) leaves the modes to the shell.
bool Foreground() {
    return ::term::InForeground(STDOUT_FILENO);
}

// One write, so that a terminal that stopped reading costs one deadline.
// TCSANOW: TCSADRAIN would wait until the terminal has read everything
// written, which one that stopped reading never does.
void GiveBack() {
    constexpr char kEndUpdate[] = "\x1b[?2026l";
    char all[sizeof kEndUpdate + sizeof undo];
    size_t n = 0;
    if (drawing)
        for (size_t i = 0; i + 1 < sizeof kEndUpdate; ++i)
            all[n++] = kEndUpdate[i];
    for (size_t i = 0; i < undoLen; ++i)
        all[n++] = undo[i];
    WriteRaw(all, n);
    if (opened) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void Restore() {
    if (closing) return;
    closing = 1;
    if (!stopped) GiveBack();
}

// Where the terminal could not be opened non-blocking, a restore that
// waits in write past the deadline ends of SIGALRM.
void OnFatal(int sig) {
    ::term::EndDeadline(::term::kStallMs / 1000 + 1);
    Restore();
    ::term::RaiseDefault(sig);
}

void OnContinue(int);

// A stop (from the reader, which stops with it, or sent to the viewer
// alone) gives the terminal back as it was found, and the picture is drawn
// again when the viewer is continued in the foreground.
void OnStop(int) {
    int e = errno;
    if (!closing && !stopped && Foreground()) {
        GiveBack();
        stopped = 1;
    }
    // A stop thrown away (an orphaned process group) is never continued.
    if (!::term::StopHere(OnStop, continues)) OnContinue(SIGCONT);
    errno = e;
}

void OnContinue(int) {
    int e = errno;
    continues = continues + 1;
    if (!closing && stopped && Foreground()) {
        if (opened) tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        WriteRaw(redo, redoLen);
        stopped = 0;
        wake.Poke();
    }
    errno = e;
}

void OnResize(int) {
    wake.Poke();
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
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
    int r = ::poll(p, 2, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (p[1].revents & POLLIN) {
        wake.Drain();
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

bool EndWithParent() {
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    return getppid() == parent;
}

bool Open() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    if (!wake.Open()) return false;
    if (out == STDOUT_FILENO) out = ::term::OwnOutput(STDOUT_FILENO);
    raw = ::term::RawFrom(saved);
    // Ctrl+C still interrupts; Ctrl+Z is only a key that ends the picture
    // (a stop sent by the reader or a shell still stops it).
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    opened = true;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sa.sa_handler = OnFatal;
    for (int sig : ::term::EndingSignals()) {
        struct sigaction old {};
        // One started with it ignored (nohup) keeps it so.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_flags = 0;
    sa.sa_handler = OnStop;
    sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, nullptr);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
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
    ::term::AwaitAnswers(STDIN_FILENO, timeoutMs, [&] {
        char buf[1024];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (n <= 0) return true; // nothing more will come
        replies.append(buf, size_t(n));
        typedMeanwhile.Feed(buf, size_t(n), NowMs());
        return ParseProbeReplies(replies, probe) || replies.size() > 65536;
    });
}

TerminalSize Size(const ::term::WindowSize& answered) {
    TerminalSize t;
    ::term::WindowSize ws = ::term::ReadWindowSize(STDOUT_FILENO);
    if (!ws.Known()) ws = answered;
    if (ws.Known()) {
        t.cols = ws.cols;
        t.rows = ws.rows;
        if (ws.xpixel > 0 && ws.ypixel > 0) {
            t.cellWidth = ws.xpixel / ws.cols;
            t.cellHeight = ws.ypixel / ws.rows;
        }
    }
    return t;
}

namespace {

FoundModes foundModes;
bool mouseReports = true;

// Keeps `text` in one of the buffers the signal handlers write; they read
// it, so no signal comes while it changes.
template <size_t N> void KeepForHandlers(const std::string& text, char (&buffer)[N], size_t& len) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    len = std::min(text.size(), N);
    std::memcpy(buffer, text.data(), len);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetUndo(bool kittyImages) {
    KeepForHandlers(ModeChanges(foundModes, kittyImages, mouseReports).undo, undo, undoLen);
}

} // namespace

void Begin(const FoundModes& found, bool mouse) {
    foundModes = found;
    mouseReports = mouse;
    SetUndo(false);
    std::string on = ModeChanges(foundModes, false, mouseReports).on;
    KeepForHandlers(on, redo, redoLen);
    Write(on);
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

} // namespace viewer::tty
