#include "viewer/terminal.h"

#include "viewer/input.h"
#include "term/session.h"
#include "term/tty.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace viewer::terminal {

namespace {

// Raw mode, the strings that take the terminal and give it back, the
// handlers of every signal that ends or stops the viewer, the wake pipe:
// the terminal kit's session. Ctrl+C still interrupts; Ctrl+Z is only a
// key that ends the picture (a stop sent by the reader or a shell still
// stops it, and the picture is drawn again when the viewer is continued in
// the foreground).
::term::Session session;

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
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {session.WakeFd(), POLLIN, 0}};
    int r = ::poll(p, 2, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (p[1].revents & POLLIN) {
        // A resize, or the way back from a stop: draw anew, once the
        // terminal is the viewer's again (a continue in the background
        // leaves it to the shell until fg).
        ::term::Session::Wake w = session.Drain();
        if (resized && (w.resized || w.continued) && session.Holding()) *resized = true;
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
    return ::term::Session::Present();
}

bool EndWithParent() {
    pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    return getppid() == parent;
}

bool Open() {
    ::term::Session::Options options;
    options.suspendKey = false;
    return session.Open(options) && session.Take();
}

namespace {

// What the reader typed while the terminal was being asked: the answers
// arrive among the keys, and a key pressed as the picture comes up still
// ends it once it is drawn.
InputScanner typedMeanwhile = InputScanner::ForSession();

} // namespace

void Ask(const ::term::ProbeRound& round, int timeoutMs, Probe& probe) {
    std::string replies;
    session.Ask(round, timeoutMs, [&] {
        char buf[1024];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (n <= 0) return true; // nothing more will come
        replies.append(buf, size_t(n));
        typedMeanwhile.Feed(buf, size_t(n), ::term::NowMs());
        return ParseProbeReplies(replies, round, probe) || replies.size() > 65536;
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

void KeepModes(bool kittyImages) {
    ModeSequences m = ModeChanges(foundModes, kittyImages, mouseReports);
    session.Keep(m.on, m.undo);
}

} // namespace

void Begin(const FoundModes& found, bool mouse) {
    foundModes = found;
    mouseReports = mouse;
    KeepModes(false);
    Write(ModeChanges(foundModes, false, mouseReports).on);
}

void DeleteKittyImagesAtEnd() {
    KeepModes(true);
}

void Close() {
    session.Leave();
}

void Write(const std::string& bytes) {
    session.Write(bytes);
}

void WriteDrawing(const std::string& bytes) {
    session.WriteUpdate(bytes);
}

Event Wait() {
    InputScanner scan = typedMeanwhile;
    typedMeanwhile = InputScanner::ForSession();
    char buf[4096];
    // A picture nobody looks at (MRV_IDLE_SECONDS, as the reader's serving
    // set-up has it) ends as on a key, and the reader's own limit goes on.
    static const uint64_t idleLimit = ::term::IdleLimitMs();
    static uint64_t idleEnd = 0;
    if (idleLimit && !idleEnd) idleEnd = ::term::NowMs() + idleLimit;
    while (!scan.Ended()) {
        bool resized = false;
        uint64_t now = ::term::NowMs();
        if (idleEnd && now >= idleEnd) return Event::Ended;
        // A lone Esc is told from the start of a sequence by a pause.
        ssize_t n = ReadSome(buf, sizeof buf, WaitFor(scan, now, idleEnd ? int(idleEnd - now) : -1),
                             &resized);
        if (n < 0) return Event::Failed;
        if (n > 0 && idleLimit) idleEnd = ::term::NowMs() + idleLimit;
        scan.Feed(buf, size_t(n), ::term::NowMs());
        scan.Timeout(::term::NowMs());
        if (scan.Ended()) break;
        if (resized) {
            // A sequence begun goes on after the picture is drawn again.
            typedMeanwhile = scan;
            return Event::Resized;
        }
    }
    // Read the rest: the tail of a sequence, and a pressed button's release
    // (for at most two seconds, in case the button is held).
    uint64_t quietUntil = ::term::NowMs() + 60, giveUp = ::term::NowMs() + 2000;
    for (;;) {
        uint64_t now = ::term::NowMs();
        uint64_t until = scan.ReleasePending() || scan.Midway() ? giveUp : quietUntil;
        if (now >= until) break;
        ssize_t n = ReadSome(buf, sizeof buf, WaitFor(scan, now, int(until - now)));
        if (n < 0) break;
        if (n > 0) {
            scan.Feed(buf, size_t(n), ::term::NowMs());
            quietUntil = ::term::NowMs() + 60;
        }
        scan.Timeout(::term::NowMs());
    }
    return Event::Ended;
}

} // namespace viewer::terminal
