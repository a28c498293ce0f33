// Bytes written to the terminal for each kind of change, and the time from a
// key to its complete frame, for the reader and for a curses program drawing
// the very same screens.
//
//   bench_updates [samples] [series]    (default 200 samples of each timed
//                                        change, 5 series of key to frame)
//   bench_updates --latency [samples] [series]    key to frame only
//
// The real mrv runs in a pseudo-terminal of 100x52 read through libvterm; the
// benchmark types what a reader types (Y, Down, Right, Enter on the article,
// PgDn, a window resize) and keeps every frame the terminal showed, cut at
// the reader's frame ends. bench_curses_peer then draws the same frames into
// a pseudo-terminal of the same size, one frame per key, and the bytes
// ncurses sends for each change are counted the same way, in three ways:
// the changed cells put, the same with idlok (scrolling allowed), and every
// cell put each frame; the first also with the colours that do not show (a
// blank's foreground, a full block's background) made those of the cell
// before, the fewer bytes counted, so that ncurses is not held to whatever
// the reader left there. The peer's screen is checked against the reader's
// after every frame, in what shows. All of it runs once per
// colour depth: 24-bit, 256 colours and 16 colours. With MRV_BENCH_DUMP=folder
// the bytes of each change, the reader's and the peer's, are kept there.
//
// Key to frame is timed against the harness's floor, a program that answers
// each key with one write: the reader and the floor take their keys in turn,
// so that both meet the same load, in series of samples pairs after a quiet
// 60 ms and with keys 3 ms apart.
#include "bench/bound.h"
#include "bench/peer/frames_file.h"
#include "bench/vt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vt::Clock;

struct Depth {
    // The peer's 24-bit terminal is xterm-direct2 ("38:2:r:g:b"): libvterm
    // misreads xterm-direct's "38:2::r:g:b", and the shorter form only
    // favours the peer.
    const char* name;
    std::vector<std::pair<std::string, std::string>> readerEnv;
    const char* peerTerm; // the same colours through terminfo
    // The terminal's answer to the repeat question (bench/vt.h): 9 any, 3 none.
    int repeatColumn = 9;
};

// One change: the screen before it, and every frame it drew.
struct Step {
    vt::Screen before;
    std::vector<vt::Screen> frames, framesRgb;
    uint64_t bytes = 0;
    std::string output; // what the reader wrote for it
    double msToLastFrame = -1;
    bool repaint = false;
    // Bytes that draw nothing: the title screen's modes and the start's
    // questions to the terminal, before its first frame.
    uint64_t beforeFrames = 0;
};

struct Change {
    std::string name;
    std::vector<Step> steps; // the first is the one whose bytes are shown
    bool timed = false;      // a single frame per step: its latency is a figure
    bool peer = true;        // drawn by the ncurses peer too
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The value that share percent of the samples do not exceed (nearest rank).
double Percentile(std::vector<double> v, size_t share) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t rank = (v.size() * share + 99) / 100;
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

double P99(const std::vector<double>& v) {
    return Percentile(v, 99);
}

double P90(const std::vector<double>& v) {
    return Percentile(v, 90);
}

// The bytes of the synchronized-update wrappers in the reader's output (on
// the frames too large for one read, where the terminal carries them out).
uint64_t WrapperBytes(std::string_view output) {
    uint64_t n = 0;
    for (std::string_view mark : {"\x1b[?2026h", "\x1b[?2026l"})
        for (size_t at = output.find(mark); at != output.npos; at = output.find(mark, at + 1))
            n += mark.size();
    return n;
}

// The lower bound for a step: each frame from the one before it, starting
// from the cursor and colours that frame left; a repaint from a cleared
// terminal in its default colours and an unknown cursor.
uint64_t StepBound(const Step& s, bound::Form form) {
    uint64_t total = 0;
    vt::Screen prev = s.before;
    bound::Start start = bound::StartAfter(prev);
    if (s.repaint) {
        for (vt::Cell& c : prev.cells)
            c = vt::Cell{};
        start = bound::Start{};
    }
    for (const vt::Screen& f : s.frames) {
        total += bound::Bound(prev, f, start, form);
        prev = f;
        start = bound::StartAfter(f);
    }
    return total;
}

// The reader with every frame kept while recording.
class Reader {
  public:
    explicit Reader(const Depth& depth) : pty_(Make(depth)) {
        pty_.onOutput = [this](std::string_view bytes) {
            if (recording_) step_.output += bytes;
            if (!recorded_) start_ += bytes;
        };
        pty_.onFrame = [this] {
            auto now = Clock::now();
            lastAny_ = now;
            if (!firstFrame_ && AtTitlePrompt()) firstFrame_ = now;
            if (!recording_) return;
            step_.frames.push_back(pty_.Snapshot());
            step_.framesRgb.push_back(pty_.Snapshot(true));
            lastFrame_ = now;
        };
    }

    vt::Pty& pty() { return pty_; }
    Clock::time_point lastFrameAt() const { return lastAny_; }
    // Everything written before the first recording (the title screen).
    const std::string& startOutput() const { return start_; }

    bool AtTitlePrompt() const { return pty_.Text(11 + 53, 14 + 22, 12) == "Yer' Choice:"; }
    bool AtMenuScreen() const { return pty_.Text(11 + 25, 2 + 24, 17) == "Press ESC to QUIT"; }
    double msToFirstFrame() const { return firstFrame_ ? Ms(*firstFrame_ - pty_.started()) : -1; }

    // Does what, and keeps the frames until the reader has been still for
    // quiet.
    Step Record(const std::function<void()>& what, std::chrono::milliseconds quiet = 300ms) {
        pty_.WaitQuiet(quiet, 5s);
        recorded_ = true;
        step_ = Step{};
        step_.before = pty_.Snapshot();
        uint64_t bytes = pty_.bytes();
        recording_ = true;
        auto start = Clock::now();
        what();
        pty_.WaitQuiet(quiet, 10s);
        recording_ = false;
        step_.bytes = pty_.bytes() - bytes;
        if (!step_.frames.empty()) step_.msToLastFrame = Ms(lastFrame_ - start);
        return step_;
    }

  private:
    static vt::Options Make(const Depth& depth) {
        vt::Options o;
        // MRV_BENCH_READER: another build of the reader, measured from its
        // own magazine folder.
        const char* other = std::getenv("MRV_BENCH_READER");
        std::string path = other && *other ? other : MRV_PATH;
        o.argv = {path};
        o.cwd = other && *other ? path.substr(0, path.rfind('/')) : std::string(MRV_MAGAZINE_DIR);
        o.env = depth.readerEnv;
        // Only the 24-bit terminal says so when asked.
        o.answerDcs = depth.readerEnv.size() > 1;
        o.repeatColumn = depth.repeatColumn;
        return o;
    }

    vt::Pty pty_;
    bool recording_ = false, recorded_ = false;
    Step step_;
    std::string start_;
    std::optional<Clock::time_point> firstFrame_;
    Clock::time_point lastFrame_, lastAny_;
};

std::string SelfPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The harness's floor: a program that answers each key with one write of
// one cell, a frame as small as the reader's, which go out without a
// synchronized update.
int Floor() {
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    cfmakeraw(&t);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    const char frame[] = "\x1b[1;1Hx";
    char buf[256];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0 || std::memchr(buf, 'q', size_t(n))) return 0;
        if (write(STDOUT_FILENO, frame, sizeof frame - 1) < 0) return 1;
    }
}

// A program whose key to frame is timed: its terminal, and when its last
// frame reached the screen.
struct Timed {
    vt::Pty& pty;
    const Clock::time_point& shown;
};

// With MRV_BENCH_SAMPLES=file, each sample is also written there: who, its
// process id, the key's time on the monotonic clock in nanoseconds (perf's
// -k CLOCK_MONOTONIC), and the milliseconds to the frame
// (bench/latency_trace.py reads them).
FILE* SampleLog() {
    static FILE* log = [] {
        const char* path = std::getenv("MRV_BENCH_SAMPLES");
        return path && *path ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

// Types key and waits for the frame it brings: the time from the key to
// that frame, or -1 when none came.
double KeyToFrame(const Timed& t, const std::string& key, const char* who) {
    uint64_t before = t.pty.frames();
    auto start = Clock::now();
    t.pty.Write(key);
    if (!t.pty.WaitFor([&] { return t.pty.frames() > before; }, 2s)) return -1;
    double ms = Ms(t.shown - start);
    if (FILE* log = SampleLog())
        std::fprintf(log, "%s %d %lld %.3f\n", who, int(t.pty.pid()),
                     (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(
                         start.time_since_epoch())
                         .count(),
                     ms);
    return ms;
}

// Key to complete frame for the reader and the floor in turn, key by key,
// so that both meet the same load on a shared machine: each pair of
// samples is one key to each, the reader first in one pair and the floor
// first in the next. quiet: both screens still for that long before each
// pair; else a pair starts gap after the one before.
struct Interleaved {
    std::vector<double> reader, floor, peer; // peer: ncurses, where it takes part
};

Interleaved KeysInTurn(const Timed& reader, const Timed& floor, const Timed* peer, int samples,
                       std::chrono::microseconds gap, bool quiet) {
    Interleaved out;
    reader.pty.WaitQuiet(150ms, 5s);
    for (int i = 0; i < samples; ++i) {
        if (quiet) {
            // The floor and the peer write only when they get a key: still
            // since their last frame.
            auto q = std::chrono::duration_cast<std::chrono::milliseconds>(gap);
            reader.pty.WaitQuiet(q, 5s);
            std::this_thread::sleep_until(floor.pty.lastOutput() + q);
            if (peer) std::this_thread::sleep_until(peer->pty.lastOutput() + q);
        }
        auto start = Clock::now();
        std::string key = i / 2 % 2 ? "\x1b[A" : "\x1b[B";
        // Each takes the first turn in its share of the samples.
        struct Turn {
            const Timed* who;
            std::string key;
            const char* name;
            double ms = -1;
        };
        std::vector<Turn> turns{{&reader, key, "reader"}, {&floor, "k", "floor"}};
        if (peer) turns.push_back({peer, "n", "ncurses"});
        std::rotate(turns.begin(), turns.begin() + i % int(turns.size()), turns.end());
        bool all = true;
        for (Turn& t : turns)
            all &= (t.ms = KeyToFrame(*t.who, t.key, t.name)) >= 0;
        if (!all) break;
        for (const Turn& t : turns) {
            std::vector<double>& into = t.who == &reader  ? out.reader
                                        : t.who == &floor ? out.floor
                                                          : out.peer;
            into.push_back(t.ms);
        }
        if (!quiet) std::this_thread::sleep_until(start + gap);
    }
    return out;
}

std::string Figures(const Interleaved& s) {
    std::vector<double> diff;
    for (size_t i = 0; i < s.reader.size(); ++i)
        diff.push_back(s.reader[i] - s.floor[i]);
    char line[400];
    std::snprintf(line, sizeof line,
                  "%4zu pairs: reader %.2f / %.2f / %.2f ms, floor %.2f / %.2f / %.2f ms; p99 over "
                  "the floor's %+.2f ms; reader minus floor key by key %+.2f / %+.2f ms",
                  s.reader.size(), Median(s.reader), P90(s.reader), P99(s.reader), Median(s.floor),
                  P90(s.floor), P99(s.floor), P99(s.reader) - P99(s.floor), Median(diff),
                  P99(diff));
    std::string text = line;
    if (!s.peer.empty()) {
        std::snprintf(line, sizeof line, "; ncurses %.3f / %.3f / %.3f ms (reader %.3f)",
                      Median(s.peer), P90(s.peer), P99(s.peer), Median(s.reader));
        text += line;
    }
    return text;
}

// How far the reader's p99 over the floor's can be trusted: the 5th and
// 95th percentiles of it over pairs drawn again at random (a bootstrap).
std::string Spread(const Interleaved& s) {
    std::mt19937 rng(19);
    std::vector<double> over, r(s.reader.size()), f(s.floor.size());
    for (int round = 0; round < 1000 && !r.empty(); ++round) {
        for (size_t i = 0; i < r.size(); ++i) {
            size_t k = rng() % r.size();
            r[i] = s.reader[k];
            f[i] = s.floor[k];
        }
        over.push_back(P99(r) - P99(f));
    }
    std::sort(over.begin(), over.end());
    if (over.empty()) return "";
    char line[160];
    std::snprintf(line, sizeof line,
                  "p99 over the floor's, 90%% of pairs drawn again: %+.2f to %+.2f ms",
                  over[over.size() / 20], over[over.size() * 19 / 20]);
    return line;
}

// The reader's highlight move against the floor, quiet keys and keys 3 ms
// apart, in several series and all of them together (median / p90 / p99).
bool WriteFrames(const std::string& path, const std::vector<const vt::Screen*>& frames,
                 const std::vector<bool>& repaint);

// The same highlight moves drawn by ncurses (the changed cells put), one
// frame a key, the two screens in turn (bench_curses_peer --cycle).
struct CursesMoves {
    std::unique_ptr<vt::Pty> pty;
    Clock::time_point shown;
};
CursesMoves StartCursesMoves(const Depth& depth, const vt::Screen& a, const vt::Screen& b,
                             const std::string& scratch) {
    CursesMoves m;
    std::string file = scratch + "/moves";
    if (!WriteFrames(file, {&a, &b, &a}, {false, false, false})) return m;
    vt::Options o;
    o.argv = {MRV_PEER_PATH, "--cycle", file};
    o.cols = a.cols;
    o.rows = a.rows;
    o.env = {{"TERM", depth.peerTerm}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    o.frameEnd = peer::kFrameEnd;
    m.pty = std::make_unique<vt::Pty>(o);
    if (!m.pty->WaitFor([&] { return m.pty->frames() >= 1; }, 10s)) m.pty.reset();
    return m;
}

void Latency(const Depth& depth, int samples, int series, const std::string& scratch) {
    Reader r(depth);
    vt::Pty& p = r.pty();
    if (!p.WaitFor([&] { return r.AtTitlePrompt(); }, 10s)) {
        std::printf("%s: the reader never showed its title prompt\n", depth.name);
        return;
    }
    p.WaitQuiet(300ms, 5s);
    p.Write("y");
    if (!p.WaitFor([&] { return r.AtMenuScreen(); }, 10s)) {
        std::printf("%s: no menu screen after Y\n", depth.name);
        return;
    }
    // The two screens of a highlight move, for ncurses.
    p.WaitQuiet(300ms, 5s);
    vt::Screen top = p.Snapshot();
    p.Write("\x1b[B");
    p.WaitQuiet(300ms, 5s);
    vt::Screen next = p.Snapshot();
    p.Write("\x1b[A");
    p.WaitQuiet(300ms, 5s);
    CursesMoves curses = StartCursesMoves(depth, top, next, scratch);
    vt::Options o;
    o.argv = {SelfPath(), "--floor"};
    vt::Pty floorPty(o);
    Clock::time_point readerShown, floorShown;
    // The time is taken first, then the reader's own bookkeeping is done.
    auto readerFrame = p.onFrame;
    p.onFrame = [&] {
        readerShown = Clock::now();
        readerFrame();
    };
    floorPty.onFrame = [&] { floorShown = Clock::now(); };
    Timed reader{p, readerShown}, floor{floorPty, floorShown};
    std::optional<Timed> peer;
    if (curses.pty) {
        curses.pty->onFrame = [&] { curses.shown = Clock::now(); };
        peer.emplace(Timed{*curses.pty, curses.shown});
    }
    std::printf("    key to complete frame, highlight move, the reader, the floor and ncurses "
                "in turn (median / p90 / p99):\n");
    struct Kind {
        const char* name;
        std::chrono::microseconds gap;
        bool quiet;
    };
    for (Kind k : {Kind{"quiet 60 ms", 60000us, true}, Kind{"keys 3 ms apart", 3000us, false}}) {
        Interleaved all;
        for (int s = 0; s < series; ++s) {
            Interleaved one =
                KeysInTurn(reader, floor, peer ? &*peer : nullptr, samples, k.gap, k.quiet);
            std::printf("      %-16s series %d, %s\n", k.name, s + 1, Figures(one).c_str());
            all.reader.insert(all.reader.end(), one.reader.begin(), one.reader.end());
            all.floor.insert(all.floor.end(), one.floor.begin(), one.floor.end());
            all.peer.insert(all.peer.end(), one.peer.begin(), one.peer.end());
        }
        std::printf("      %-16s all,      %s\n", k.name, Figures(all).c_str());
        std::printf("      %-16s           %s\n", "", Spread(all).c_str());
    }
    floorPty.Write("q");
    floorPty.WaitExit(5s);
    if (curses.pty) {
        curses.pty->Write("q");
        curses.pty->WaitExit(5s);
    }
}

int32_t Number(const vt::Colour& c) {
    return c.kind == vt::Colour::Default ? -1 : int32_t(c.value);
}

bool WriteFrames(const std::string& path, const std::vector<const vt::Screen*>& frames,
                 const std::vector<bool>& repaint) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(peer::kMagic, 4);
    int32_t count = int32_t(frames.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (size_t i = 0; i < frames.size(); ++i) {
        const vt::Screen& s = *frames[i];
        peer::FrameHeader h{s.cols,      s.rows,      s.cursorVisible,
                            s.cursorCol, s.cursorRow, repaint[i] ? 1 : 0};
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (const vt::Cell& c : s.cells) {
            peer::FrameCell fc{c.ch, Number(c.fg), Number(c.bg),
                               (c.bold ? peer::kBold : 0u) | (c.reverse ? peer::kReverse : 0u)};
            out.write(reinterpret_cast<const char*>(&fc), sizeof fc);
        }
    }
    return bool(out);
}

struct PeerFigures {
    std::vector<uint64_t> bytes;    // per step
    std::string firstOutput;        // what ncurses wrote for the first step
    std::vector<double> msPerFrame; // key to frame, every frame
    int cellsDiffering = 0;         // over all frames, against the reader's
    double msToFirstFrame = -1;
    long peakKib = -1;
    std::string error;
};

// The peer draws each step's "before" screen once at the start and then
// every frame of every step, one key each.
// A colour that does not show (a blank's foreground, a full block's
// background) made the one of the cell before it on the row, as a program
// that knows it does not show would leave it: the peer is not made to
// copy whatever the reader's writer left there.
vt::Screen Canonical(vt::Screen s) {
    for (int r = 0; r < s.rows; ++r) {
        vt::Colour fg, bg;
        for (int c = 0; c < s.cols; ++c) {
            vt::Cell& cell = s.cells[size_t(r * s.cols + c)];
            bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xA0;
            if (blank && !cell.reverse) cell.fg = fg;
            if (cell.ch == 0x2588 && !cell.reverse) cell.bg = bg;
            fg = cell.fg;
            bg = cell.bg;
        }
    }
    return s;
}

// everyCell: the peer puts every cell each frame, not only those that
// changed (more of ncurses' time, and it finds the changes itself);
// canonical: the colours that do not show made Canonical.
PeerFigures Replay(const Change& change, const Depth& depth, bool idlok, const std::string& scratch,
                   bool everyCell = false, bool canonical = false) {
    PeerFigures fig;
    auto look = [&](const vt::Screen& s) { return canonical ? Canonical(s) : s; };
    std::vector<vt::Screen> screens{look(change.steps.front().before)};
    std::vector<bool> repaint{false};
    for (const Step& s : change.steps)
        for (size_t i = 0; i < s.frames.size(); ++i) {
            screens.push_back(look(s.frames[i]));
            repaint.push_back(s.repaint && i == 0);
        }
    std::vector<const vt::Screen*> frames;
    for (const vt::Screen& s : screens)
        frames.push_back(&s);
    std::string file = scratch + "/frames";
    if (!WriteFrames(file, frames, repaint)) {
        fig.error = "cannot write " + file;
        return fig;
    }
    vt::Options o;
    o.argv = {MRV_PEER_PATH};
    if (idlok) o.argv.push_back("--idlok");
    if (everyCell) o.argv.push_back("--every-cell");
    o.argv.push_back(file);
    o.cols = frames.front()->cols;
    o.rows = frames.front()->rows;
    o.env = {{"TERM", depth.peerTerm}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    o.frameEnd = peer::kFrameEnd;
    vt::Pty p(o);
    Clock::time_point shown;
    p.onFrame = [&] { shown = Clock::now(); };
    if (!p.WaitFor([&] { return p.frames() >= 1; }, 10s)) {
        fig.error = "the peer drew nothing";
        return fig;
    }
    fig.msToFirstFrame = Ms(shown - p.started());
    const uint64_t marker = sizeof peer::kFrameEnd - 1;
    bool first = true;
    p.onOutput = [&](std::string_view bytes) {
        if (first) fig.firstOutput += bytes;
    };
    for (const Step& s : change.steps) {
        uint64_t bytes = 0;
        if (first) fig.firstOutput.clear();
        for (size_t i = 0; i < s.frames.size(); ++i) {
            uint64_t before = p.bytes(), framesBefore = p.frames();
            auto start = Clock::now();
            p.Write(s.repaint && i == 0 ? "R" : "n");
            if (!p.WaitFor([&] { return p.frames() > framesBefore; }, 10s)) {
                fig.error = "the peer stopped drawing";
                return fig;
            }
            fig.msPerFrame.push_back(Ms(shown - start));
            bytes += p.bytes() - before - marker;
            fig.cellsDiffering +=
                vt::CellsDiffering(Canonical(p.Snapshot(true)), Canonical(s.framesRgb[i]));
        }
        fig.bytes.push_back(bytes);
        first = false;
    }
    fig.peakKib = vt::StatusKib(p.pid(), "VmHWM");
    p.Write("q");
    p.WaitExit(5s);
    return fig;
}

size_t FrameCount(const Change& c) {
    return c.steps.front().frames.size();
}

// With MRV_BENCH_DUMP set to a folder, the bytes of each change go there,
// the reader's and the peer's, to see where they differ.
void Dump(const Depth& depth, const Change& c, const std::string& peerOutput) {
    const char* dir = std::getenv("MRV_BENCH_DUMP");
    if (!dir || !*dir) return;
    std::string base = std::string(dir) + "/" + depth.peerTerm + "-";
    for (char ch : c.name)
        base += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    std::ofstream(base + ".mrv", std::ios::binary) << c.steps.front().output;
    std::ofstream(base + ".ncurses", std::ios::binary) << peerOutput;
}

// Start to first frame, median of several starts: the reader to its complete
// title prompt, the peer to the same screen drawn.
void FirstFrames(const Depth& depth, const Change& title, const std::string& scratch, int starts) {
    std::vector<double> reader, peer;
    for (int i = 0; i < starts; ++i) {
        Reader r(depth);
        if (r.pty().WaitFor([&] { return r.AtTitlePrompt(); }, 10s))
            reader.push_back(r.msToFirstFrame());
        Change once{title.name, {title.steps.front()}};
        PeerFigures fig = Replay(once, depth, false, scratch);
        if (fig.error.empty()) peer.push_back(fig.msToFirstFrame);
    }
    std::printf(
        "start to first complete frame (title prompt), median of %d starts: reader %.1f ms, "
        "ncurses (drawing the same screen) %.1f ms\n",
        starts, Median(reader), Median(peer));
}

void Report(const Depth& depth, const std::vector<Change>& changes, const std::string& scratch) {
    std::printf("\n== %s (reader: %s; peer: TERM=%s)\n", depth.name,
                depth.readerEnv.size() > 1 ? "TERM=xterm-256color COLORTERM=truecolor"
                                           : ("TERM=" + depth.readerEnv[0].second).c_str(),
                depth.peerTerm);
    std::printf("%-34s %8s %8s %7s %7s %7s %7s %7s %10s %14s %11s %7s\n", "change", "reader",
                "-wrapper", "frames", "bound", "+free", "+rep", "+both", "ncurses", "ncurses+idlok",
                "every cell", "differ");
    long peerPeak = -1;
    for (const Change& c : changes) {
        if (c.steps.empty() || c.steps.front().frames.empty()) {
            std::printf("%-34s   (not measured: the reader drew nothing for it)\n", c.name.c_str());
            continue;
        }
        const Step& first = c.steps.front();
        uint64_t bare = first.bytes - WrapperBytes(first.output);
        // Every form with the hidden cursor at the top-left, as the reader
        // must leave it.
        uint64_t today = StepBound(first, {false, false, true}),
                 free = StepBound(first, {true, false, true}),
                 rep = StepBound(first, {false, true, true}),
                 both = StepBound(first, {true, true, true});
        if (c.peer) {
            // ncurses' bytes: the fewer of the frames as the reader's
            // terminal holds them and with the colours that do not show
            // made those of the cell before.
            PeerFigures plain = Replay(c, depth, false, scratch);
            PeerFigures canon = Replay(c, depth, false, scratch, false, true);
            if (canon.error.empty() && canon.bytes.front() < plain.bytes.front()) {
                canon.msPerFrame = plain.msPerFrame;
                plain = canon;
            }
            PeerFigures idl = Replay(c, depth, true, scratch);
            PeerFigures every = Replay(c, depth, false, scratch, true);
            if (!plain.error.empty() || !idl.error.empty() || !every.error.empty()) {
                std::printf("%-34s   peer failed: %s%s%s\n", c.name.c_str(), plain.error.c_str(),
                            idl.error.c_str(), every.error.c_str());
                continue;
            }
            peerPeak = std::max({peerPeak, plain.peakKib, idl.peakKib, every.peakKib});
            Dump(depth, c, plain.firstOutput);
            std::printf("%-34s %8llu %8llu %7zu %7llu %7llu %7llu %7llu %10llu %14llu %11llu %7d\n",
                        c.name.c_str(), (unsigned long long)first.bytes, (unsigned long long)bare,
                        FrameCount(c), (unsigned long long)today, (unsigned long long)free,
                        (unsigned long long)rep, (unsigned long long)both,
                        (unsigned long long)plain.bytes.front(),
                        (unsigned long long)idl.bytes.front(),
                        (unsigned long long)every.bytes.front(),
                        plain.cellsDiffering + idl.cellsDiffering + every.cellsDiffering);
            uint64_t fewest =
                std::min({plain.bytes.front(), idl.bytes.front(), every.bytes.front()});
            std::printf("    reader against the fewest of ncurses' three: %.2fx its bytes\n",
                        fewest ? double(first.bytes) / double(fewest) : 0.0);
            if (c.timed) {
                std::printf("    ncurses key to complete frame, changed cells put, %zu samples: "
                            "median %.3f ms, p99 %.3f ms\n",
                            plain.msPerFrame.size(), Median(plain.msPerFrame),
                            P99(plain.msPerFrame));
                std::printf("    ncurses key to complete frame, every cell put each frame, "
                            "%zu samples: median %.3f ms, p99 %.3f ms\n",
                            every.msPerFrame.size(), Median(every.msPerFrame),
                            P99(every.msPerFrame));
            }
        } else {
            std::printf("%-34s %8llu %8llu %7zu %7llu %7llu %7llu %7llu\n", c.name.c_str(),
                        (unsigned long long)first.bytes, (unsigned long long)bare, FrameCount(c),
                        (unsigned long long)today, (unsigned long long)free,
                        (unsigned long long)rep, (unsigned long long)both);
        }
        // Against the bound, only the bytes that draw.
        const uint64_t drawing = first.bytes - first.beforeFrames;
        if (first.beforeFrames)
            std::printf("    of the reader's bytes, %llu before its first frame (modes and "
                        "questions), left out below\n",
                        (unsigned long long)first.beforeFrames);
        auto over = [&](uint64_t b) {
            return b ? 100.0 * (double(drawing) - double(b)) / double(b) : 0.0;
        };
        std::printf("    reader over the bound: %+.1f%%, with free invisible colours "
                    "%+.1f%%, with REP %+.1f%%, with both %+.1f%%\n",
                    over(today), over(free), over(rep), over(both));
        if (!c.timed && FrameCount(c) > 1)
            std::printf("    key to its last frame: reader %.1f ms (its pauses included)\n",
                        first.msToLastFrame);
        if (c.timed) {
            std::vector<double> reader;
            for (const Step& st : c.steps)
                reader.push_back(st.msToLastFrame);
            std::printf(
                "    reader key to complete frame, %zu samples: median %.3f ms, p99 %.3f ms\n",
                reader.size(), Median(reader), P99(reader));
        }
    }
    std::printf("peak resident memory of the ncurses peer: %ld KiB\n", peerPeak);
    FirstFrames(depth, changes.front(), scratch, 31);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--floor")) return Floor();
    bool latencyOnly = argc > 1 && !std::strcmp(argv[1], "--latency");
    if (latencyOnly) --argc, ++argv;
    int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    int series = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char scratch[] = "/tmp/mrv-bench-updates-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    const Depth depths[] = {
        {"24-bit colour",
         {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}},
         "xterm-direct2"},
        {"256 colours", {{"TERM", "xterm-256color"}}, "xterm-256color"},
        {"16 colours", {{"TERM", "xterm-16color"}}, "xterm-16color"},
        // Answered as rxvt-unicode answers (it repeats nothing; its entry
        // has bce): what a terminal without REP gets.
        {"256 colours, no REP", {{"TERM", "rxvt-unicode-256color"}}, "xterm-256color", 3},
    };
    if (!latencyOnly)
        std::printf("bytes written per change; \"differ\": cells where the peer's screen is not "
                    "the reader's (0 is a fair match)\n");
    int status = 0;
    // MRV_BENCH_ONLY: only the colour depths whose name has this in it.
    const char* only = std::getenv("MRV_BENCH_ONLY");
    for (const Depth& depth : depths) {
        if (only && *only && !std::strstr(depth.name, only)) continue;
        if (latencyOnly) {
            std::printf("\n== %s\n", depth.name);
            Latency(depth, samples, series, scratch);
            continue;
        }
        Reader r(depth);
        vt::Pty& p = r.pty();
        std::vector<Change> changes;
        Change title{"title screen (first frame)", {}, false};
        if (!p.WaitFor([&] { return r.AtTitlePrompt(); }, 10s)) {
            std::printf("%s: the reader never showed its title prompt\n", depth.name);
            status = 1;
            continue;
        }
        p.WaitQuiet(300ms, 5s);
        // The title screen as a change from a blank terminal.
        {
            Step s;
            s.before = p.Snapshot();
            for (vt::Cell& c : s.before.cells)
                c = vt::Cell{};
            s.frames.push_back(p.Snapshot());
            s.framesRgb.push_back(p.Snapshot(true));
            s.bytes = p.bytes();
            s.output = r.startOutput();
            // Everything up to the probe's last question, the device
            // attributes, draws nothing.
            size_t fence = s.output.find("\x1b[c");
            if (fence != std::string::npos) s.beforeFrames = fence + 3;
            title.steps.push_back(s);
        }
        changes.push_back(title);

        Change menu{"Y: menu screen with its animation", {r.Record([&] { p.Write("y"); }, 500ms)}};
        changes.push_back(menu);
        if (!r.AtMenuScreen()) {
            std::printf("%s: no menu screen after Y; row 26 reads \"%s\"\n", depth.name,
                        p.Text(1, 26, 100).c_str());
            status = 1;
            continue;
        }
        Change move{"highlight move (Down/Up)", {}, true};
        for (int i = 0; i < samples; ++i)
            move.steps.push_back(r.Record([&] { p.Write(i % 2 ? "\x1b[A" : "\x1b[B"); }, 60ms));
        changes.push_back(move);
        if (samples % 2) r.Record([&] { p.Write("\x1b[A"); }, 60ms);
        Change sw{"menu switch with animation (Right)", {r.Record([&] { p.Write("\x1b[C"); })}};
        changes.push_back(sw);
        r.Record([&] { p.Write("\x1b[D"); });

        // The article: Enter on the first entry of the first menu.
        Step open = r.Record([&] { p.Write("\r"); }, 500ms);
        Change article{"article page step (PgDn/PgUp)", {}, true};
        if (!r.AtMenuScreen()) {
            changes.push_back(Change{"open the article (Enter)", {open}});
            for (int i = 0; i < samples; ++i)
                article.steps.push_back(
                    r.Record([&] { p.Write(i % 2 ? "\x1b[5~" : "\x1b[6~"); }, 60ms));
            r.Record([&] { p.Write("\x1b"); }, 500ms);
        }
        changes.push_back(article);

        // A full redraw: one column wider keeps the screen where it stands
        // but makes the reader draw it all again.
        Step redraw = r.Record([&] { p.Resize(101, 52); }, 500ms);
        redraw.repaint = true;
        if (!redraw.frames.empty()) {
            // The peer repaints the same screen it already shows.
            redraw.before = redraw.frames.back();
            redraw.frames = {redraw.frames.back()};
            redraw.framesRgb = {redraw.framesRgb.back()};
        }
        changes.push_back(Change{"full redraw (menu screen)", {redraw}});
        Report(depth, changes, scratch);
        Latency(depth, samples, series, scratch);
    }
    std::string rm = std::string("rm -rf ") + scratch;
    if (std::system(rm.c_str()) != 0) status = 1;
    return status;
}
