// The terminal host: frames out as differences, keys and mouse reports in,
// the size watched, the terminal handed to the picture viewer and back.
#include "host/terminal/terminal_host.h"

#include "host/terminal/child.h"
#include "host/terminal/output_caps.h"
#include "host/terminal/terminfo.h"
#include "host/terminal/terminal_probe.h"
#include "term/session.h"
#include "term/tty.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Over SSH the bytes of one key can arrive apart, and answers take a round
// trip over the network.
TerminalHost::TerminalHost()
    : env_(term::EnvironmentNow()), writer_(term::DepthFromEnvironment(env_)),
      decoder_(term::EscTimeoutMs(env_)) {
    TermDescription entry = DescribeTerminal(env_.term);
    env_.entryKnown = entry.known;
    env_.entryBce = entry.bce;
    const term::Capabilities c = term::Decide(env_, {});
    writer_.SetCaps(OutputCapsOf(c, env_.plainOutput));
    writer_.SetBoldBright(c.linuxConsole);
    idleLimitMs_ = term::IdleLimitMs();
}

namespace {

// Alternate screen, G0 the ASCII set (whatever an earlier program left),
// autowrap off (writing the last cell must not scroll), cursor hidden until
// a frame places it; then any-motion mouse reports in SGR form, where mouse
// reporting may be on, and the kitty keyboard protocol's "disambiguate"
// flag where the terminal speaks it.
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

// What the reader adds to the session's handlers: the picture viewer, when
// it runs, ends first and gives back its own modes before the reader's are
// put back, and stops and continues with the reader.
void EndViewer(int sig) {
    EndChild(sig == SIGTERM || sig == SIGHUP ? sig : SIGTERM);
}

} // namespace

// The session keeps what takes the terminal and what gives it back; the
// reader's own part is its mouse, the kitty keyboard flag, the cursor
// style to give back and the size.
void TerminalHost::KeepModes() {
    std::string take = std::string(kEnterScreen) + kEnterModes + (mouse_ ? kMouseOn : "") +
                       (kitty_ ? kKittyPush : "");
    std::string giveBack = std::string(kEndUpdate) + (kitty_ ? kKittyPop : "") + kLeaveRaw +
                           "\x1b[" + std::to_string(cursorStyle_ < 0 ? 0 : cursorStyle_) +
                           " q\x1b[?25h" + kLeaveScreen;
    std::string size;
    if (giveCols_ > 0 && giveRows_ > 0)
        size = "\x1b[8;" + std::to_string(giveRows_) + ";" + std::to_string(giveCols_) + "t";
    session_.Keep(take, giveBack, size);
}

bool TerminalHost::Start() {
    term::Session::Options options;
    options.hooks = {EndViewer, StopChild, ContinueChild};
    if (!session_.Open(options)) return false;
    mouse_ = term::Decide(env_, {}).mouse;
    KeepModes();
    session_.Take();
    ReadSize();
    oldCols_ = writer_.cols();
    oldRows_ = writer_.rows();
    Probe();
    return true;
}

// Asks what the environment does not say: whether 24-bit colour works, the
// cursor style to give back, the kitty keyboard protocol. Keys typed
// meanwhile are kept. A terminal slow to answer (one still starting up)
// is not waited for past the timeout; its answers count when they come.
void TerminalHost::Probe() {
    askedColour_ = writer_.depth() != ColourDepth::True;
    // A UTF-8 locale is trusted as it always was; only without one is the
    // terminal asked whether it decodes UTF-8 all the same (tmux, ssh and
    // containers often run with LANG=C on a UTF-8 terminal).
    askedUtf8_ = !env_.utf8Locale;
    bool askSize = !term::ReadWindowSize(STDOUT_FILENO).Known();
    round_ = ReaderRound(askedColour_, askedUtf8_, askSize);
    // What the terminal did not take is not on its screen: the first frame
    // draws everything anyway.
    session_.Ask(round_, term::ProbeTimeoutMs(env_), [&] {
        ReadInput(early_);
        return round_.Ended();
    });
    // Without an answer, the locale's word stands: one byte a cell where
    // it is not UTF-8.
    if (term::Decide(env_, answers_).oneByteCells && !writer_.eightBit()) {
        writer_.SetEightBit(true);
        redraw_ = true;
    }
}

// Every answer goes through the one rule; what it adds is taken.
void TerminalHost::Apply() {
    term::Capabilities c = term::Decide(env_, answers_);
    writer_.SetSyncFrames(c.sync);
    if (c.depth != writer_.depth()) {
        writer_.SetDepth(c.depth);
        redraw_ = true;
    }
    if (answers_.charset != term::Charset::Unknown && c.oneByteCells != writer_.eightBit()) {
        writer_.SetEightBit(c.oneByteCells);
        redraw_ = true;
    }
    if (OutputCaps caps = OutputCapsOf(c, env_.plainOutput); !(caps == writer_.caps())) {
        writer_.SetCaps(caps);
        redraw_ = true;
    }
}

void TerminalHost::TakeReplies() {
    using Kind = term::Reply::Kind;
    using Position = term::ProbeRound::Position;
    for (const term::Reply& r : decoder_.TakeReplies()) {
        // The start's device attributes end its round and show that the
        // terminal answers; every later one answers the pacer's question.
        const bool started = round_.Ended();
        const std::optional<Position> answers = round_.Read(r);
        switch (r.kind) {
        case Kind::PrimaryAttributes:
            if (started)
                pacer_.Answered();
            else
                pacer_.Answering();
            break;
        case Kind::StatusString:
            if (askedColour_ && !round_.Ended()) {
                term::ReadBack rb = term::ReadBackIn(r.body);
                if (rb != term::ReadBack::None) {
                    answers_.colour = rb;
                    Apply();
                }
            }
            if (int style = term::CursorStyleIn(r.body); style >= 0) {
                cursorStyle_ = style <= 6 ? style : -1;
                KeepModes();
            }
            break;
        case Kind::Mode:
            if (r.numbers[0] == term::kSyncUpdateMode) {
                answers_.syncUpdate = r.numbers[1];
                Apply();
            }
            break;
        case Kind::KittyKeyboard:
            if (!kitty_) {
                kitty_ = true;
                KeepModes();
                if (session_.Holding()) session_.Write(kKittyPush, sizeof kKittyPush - 1);
            }
            break;
        case Kind::CursorPosition:
            // Before the device attributes, the answers come in the order
            // asked (ReaderRound).
            if (answers == Position::Utf8) {
                answers_.charset = term::CharsetIn(r.body);
                Apply();
            } else if (answers == Position::Repeat) {
                answers_.repeat = term::RepeatIn(r.body);
                Apply();
            } else if (answers == Position::Scroll) {
                answers_.scroll = term::ScrollIn(r.body);
                Apply();
            } else if (answers == Position::Size) {
                term::WindowSize s = term::SizeFromPosition(r.body);
                if (s.Known()) {
                    answeredSize_ = s;
                    ReadSize();
                    redraw_ = true;
                }
            }
            break;
        default:
            break;
        }
    }
    DrawKept();
}

uint64_t TerminalHost::NowMs() {
    return term::NowMs();
}

// A size of 0x0 is unknown: the terminal's own answer stands in for it.
void TerminalHost::ReadSize() {
    term::WindowSize s = term::ReadWindowSize(STDOUT_FILENO);
    if (!s.Known()) s = answeredSize_;
    if (s.Known()) writer_.SetTerminalSize(s.cols, s.rows);
    UpdateSizeToGiveBack();
}

// The old size goes back only when the terminal took the size we asked for
// and kept it; a window resized by hand stays as the user made it.
void TerminalHost::UpdateSizeToGiveBack() {
    bool give = askedResize_ && writer_.cols() == askedCols_ && writer_.rows() == askedRows_ &&
                (askedCols_ != oldCols_ || askedRows_ != oldRows_);
    int cols = give ? oldCols_ : 0, rows = give ? oldRows_ : 0;
    if (cols == giveCols_ && rows == giveRows_) return;
    giveCols_ = cols;
    giveRows_ = rows;
    KeepModes();
}

void TerminalHost::Send(const std::string& s) {
    if (s.empty()) return;
    // What the terminal did not take is not on its screen: the next frame
    // draws everything.
    if (!session_.Write(s)) redraw_ = true;
}

void TerminalHost::Present(const Frame& frame) {
    screenRows_ = frame.rows;
    if (!session_.Holding()) {
        // Stopped, or continued in the background: the terminal is the
        // shell's. Everything is drawn again once it is ours.
        redraw_ = true;
        return;
    }
    // A terminal behind on what it was sent gets the newest frame once it
    // has caught up, never the ones between.
    if (pacer_.Offer(frame)) Draw(frame);
}

void TerminalHost::DrawKept() {
    if (!session_.Holding() || finishing_) return;
    if (const Frame* kept = pacer_.TakeKept()) Draw(*kept);
}

void TerminalHost::Draw(const Frame& frame) {
    out_.clear();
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
    pacer_.Writing(out_, NowMs());
    Send(out_);
}

void TerminalHost::Beep() {
    beep_ = true;
}

void TerminalHost::TakeWake() {
    term::Session::Wake w = session_.Drain();
    if (w.continued) pacer_.Forget();
    if (w.resized || w.continued) {
        ReadSize();
        redraw_ = true;
    }
    DrawKept();
}

void TerminalHost::ReadInput(std::vector<InputEvent>& events) {
    size_t first = events.size();
    uint8_t buf[4096];
    // Mouse reports come in terminal cells; the program's screen is centred.
    decoder_.SetScreen(writer_.originX(), writer_.originY(screenRows_), screenRows_);
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder_.Feed(buf, size_t(n), NowMs(), events);
            if (size_t(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    TakeReplies();
    if (kitty_) {
        // With the kitty protocol on, Ctrl+C and Ctrl+Z come as keys, not
        // as signals: raise what the terminal's settings say they raise.
        termios t{};
        tcgetattr(STDIN_FILENO, &t);
        for (size_t i = first; i < events.size();) {
            const InputEvent& e = events[i];
            int sig = 0;
            if (e.kind == InputEvent::Kind::Key && !e.extended && e.code != 0 && (t.c_lflag & ISIG))
                sig = e.code == t.c_cc[VINTR]   ? SIGINT
                      : e.code == t.c_cc[VQUIT] ? SIGQUIT
                      : e.code == t.c_cc[VSUSP] ? SIGTSTP
                                                : 0;
            if (!sig) {
                ++i;
                continue;
            }
            // Not a key for the program; a stop returns here after fg.
            events.erase(events.begin() + long(i));
            raise(sig);
        }
    }
}

bool TerminalHost::WaitInput(int timeoutMs, std::vector<InputEvent>& events) {
    size_t before = events.size();
    if (!early_.empty()) {
        events.insert(events.end(), early_.begin(), early_.end());
        early_.clear();
    }
    uint64_t now = NowMs();
    if (lastInputMs_ == 0) lastInputMs_ = now;
    decoder_.Timeout(now, events);
    if (events.size() > before) return true;
    int wait = timeoutMs;
    for (uint64_t due : {decoder_.DeadlineMs(), pacer_.DeadlineMs()})
        if (due) wait = std::min<int64_t>(wait, due > now ? int64_t(due - now) : 0);
    if (idleLimitMs_) {
        // Nobody there (a serving set-up's reader left on its own): the
        // terminal is given back and the reader ends, as on a hang-up.
        uint64_t end = lastInputMs_ + idleLimitMs_;
        if (now >= end) {
            session_.Leave();
            std::fprintf(stderr, "mrv: ended after %llu seconds without a key\n",
                         (unsigned long long)(idleLimitMs_ / 1000));
            _exit(0);
        }
        wait = std::min<int64_t>(wait, int64_t(end - now));
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session_.WakeFd(), POLLIN, 0}};
    int nfds = fds[1].fd >= 0 ? 2 : 1;
    int r = ::poll(fds, nfds, std::max(wait, 0));
    if (r > 0) {
        if (nfds == 2 && (fds[1].revents & POLLIN)) TakeWake();
        if (fds[0].revents & (POLLIN | POLLHUP)) ReadInput(events);
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The terminal is gone: nothing will ever be typed again.
            session_.Leave();
            _exit(129);
        }
    }
    if (session_.Holding()) Send(pacer_.AskAgain(NowMs()));
    decoder_.Timeout(NowMs(), events);
    if (events.size() > before) lastInputMs_ = NowMs();
    return events.size() > before;
}

int TerminalHost::RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::string path = argv[0];
    if (path.find('/') == std::string::npos) {
        if (programDir_.empty()) return -1;
        path = programDir_ + "/" + path;
    }
    Send("\x1b[0m\x1b[2J\x1b[H");
    session_.Lend();
    int result = RunAndWait(path, argv);
    session_.Reclaim();
    pacer_.Forget();
    decoder_.ReleaseButtons();
    ReadSize();
    redraw_ = true;
    DrawKept();
    return result;
}

void TerminalHost::Finish(const Frame& last) {
    finishing_ = true;
    // An answer that comes once the terminal is given back would be echoed
    // on the shell's screen and typed at its prompt: the ones asked for are
    // waited for, as long as the start waits for its own.
    if (session_.Holding() && pacer_.Waiting()) {
        std::vector<InputEvent> ignored;
        term::AwaitAnswers(STDIN_FILENO, term::ProbeTimeoutMs(env_), [&] {
            ReadInput(ignored);
            return !pacer_.Waiting();
        });
    }
    // Where the terminal has no alternate screen (GNU screen with its
    // default `altscreen off`) the last frame stays; it goes, so that the
    // farewell lines stand once.
    if (session_.Holding()) Send("\x1b[0m\x1b[H\x1b[2J");
    session_.Leave();
    Send(writer_.RenderHistory(last));
}
