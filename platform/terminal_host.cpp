// The terminal host: frames out as differences, keys and mouse reports in,
// the size watched, the terminal handed to the picture viewer and back.
#include "platform/terminal_host.h"

#include "platform/child.h"
#include "platform/clock.h"
#include "platform/tty_modes.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

TerminalHost::TerminalHost() : writer_(DetectColorDepth()) {}

bool TerminalHost::Start() {
    if (!tty::Enter()) return false;
    ReadSize();
    oldCols_ = writer_.cols();
    oldRows_ = writer_.rows();
    return true;
}

uint64_t TerminalHost::NowMs() {
    return MonotonicMs();
}

void TerminalHost::ReadSize() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        writer_.SetTerminalSize(ws.ws_col, ws.ws_row);
}

void TerminalHost::Send(const std::string& s) {
    if (s.empty()) return;
    tty::Write(s.data(), s.size());
}

void TerminalHost::Present(const Frame& frame) {
    out_.clear();
    screenRows_ = frame.rows;
    if (beep_) {
        out_ += '\a';
        beep_ = false;
    }
    if (!writer_.Fits(frame.rows)) {
        // Ask once for a screen that fits; many terminals ignore it, so the
        // notice stays until the window is made larger.
        if (!askedResize_) {
            // Room for the 50-row menu screen, never smaller than it is.
            askedResize_ = true;
            askedCols_ = std::max(80, writer_.cols());
            askedRows_ = std::max(50, writer_.rows());
            out_ += "\x1b[8;" + std::to_string(askedRows_) + ";" + std::to_string(askedCols_) + "t";
        }
        if (!tooSmallShown_ || redraw_) writer_.RenderTooSmall(80, frame.rows, out_);
        tooSmallShown_ = true;
    } else {
        if (tooSmallShown_ || redraw_) writer_.Invalidate();
        tooSmallShown_ = false;
        writer_.Render(frame, out_);
    }
    redraw_ = false;
    Send(out_);
}

void TerminalHost::Beep() {
    beep_ = true;
}

void TerminalHost::TakeWake() {
    tty::Wake w = tty::Drain();
    if (w.resized) ReadSize();
    if (w.resized || w.continued) redraw_ = true;
    if (w.continued) ReadSize();
}

void TerminalHost::ReadInput(std::vector<InputEvent>& events) {
    size_t first = events.size();
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder_.Feed(buf, size_t(n), events);
            if (size_t(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    escDeadline_ = decoder_.Pending() ? NowMs() + InputDecoder::kEscTimeoutMs : 0;
    // Mouse reports come in terminal cells; the program's screen is centred.
    int ox = writer_.originX(), oy = writer_.originY(screenRows_);
    for (size_t i = first; i < events.size(); ++i) {
        InputEvent& e = events[i];
        if (e.kind != InputEvent::Kind::MouseReport) continue;
        e.col = std::clamp(e.col - ox, 0, 79);
        e.row = std::clamp(e.row - oy, 0, screenRows_ - 1);
    }
}

bool TerminalHost::WaitInput(int timeoutMs, std::vector<InputEvent>& events) {
    size_t before = events.size();
    uint64_t now = NowMs();
    if (escDeadline_ && now >= escDeadline_) {
        decoder_.Timeout(events);
        escDeadline_ = 0;
    }
    if (events.size() > before) return true;
    int wait = timeoutMs;
    if (escDeadline_) wait = std::min<int>(wait, int(escDeadline_ - now));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty::WakeFd(), POLLIN, 0}};
    int nfds = fds[1].fd >= 0 ? 2 : 1;
    int r = ::poll(fds, nfds, std::max(wait, 0));
    if (r > 0) {
        if (nfds == 2 && (fds[1].revents & POLLIN)) TakeWake();
        if (fds[0].revents & (POLLIN | POLLHUP)) ReadInput(events);
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The terminal is gone: nothing will ever be typed again.
            tty::Leave();
            _exit(129);
        }
    }
    if (escDeadline_ && NowMs() >= escDeadline_) {
        decoder_.Timeout(events);
        escDeadline_ = 0;
    }
    return events.size() > before;
}

int TerminalHost::RunProgram(const std::vector<std::string>& argv) {
    Send("\x1b[0m\x1b[2J\x1b[H");
    tty::Suspend();
    int result = RunAndWait(argv);
    tty::Resume();
    decoder_.ReleaseButtons();
    ReadSize();
    redraw_ = true;
    return result;
}

void TerminalHost::Finish(const Frame& last) {
    tty::Leave();
    // The old size goes back only when the terminal took the size we asked
    // for and kept it; a window resized by hand stays as the user made it.
    if (askedResize_ && writer_.cols() == askedCols_ && writer_.rows() == askedRows_ &&
        (askedCols_ != oldCols_ || askedRows_ != oldRows_))
        Send("\x1b[8;" + std::to_string(oldRows_) + ";" + std::to_string(oldCols_) + "t");
    Send(writer_.RenderHistory(last));
}
