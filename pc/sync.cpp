// Sync points: the only places where the emulated PC and the host meet.
//
// The program's loops poll without ever waiting, as they did on DOS. Each
// poll is a sync point: the frame is drawn when it changed (at most every
// kFrameIntervalMs, except the answer to input, which goes out at once),
// input is taken in, and when a poll finds nothing new
// and nothing on the screen changed since the last one, it sleeps on the
// terminal's input until something is due: a frame held back by the frame
// rate, the next blink phase. A polling loop can change nothing without
// input (its only clock is delay), so a key ends the sleep and nothing else
// needs to.
#include "pc/sync.h"

#include "pc/mouse_driver.h"
#include "pc/machine.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

Host* host = nullptr;
constexpr size_t kMouseQueueLimit = 1024;
// The BIOS keyboard buffer holds 15 keystrokes; what is typed beyond that
// while the program is busy is lost, so a flood of input cannot queue up
// minutes of work. An extended key is one keystroke and two getch codes.
constexpr int kKeyBufferKeystrokes = 15;

int QueuedKeystrokes() {
    int count = 0;
    for (size_t i = 0; i < machine.keys.size(); ++i, ++count)
        if (machine.keys[i] == 0 && i + 1 < machine.keys.size()) ++i;
    return count;
}

struct Shown {
    bool valid = false;
    uint8_t cells[kVideoBytes / 4]; // up to 50 rows of 80 cells
    Frame meta;                     // all but the cells
};

Shown shown;    // what the host drew last
Shown lastPoll; // the frame at the previous sync point
uint64_t lastPresentMs = 0;

// Output pacing: bytes written since paceStartMs.
uint64_t paceStartMs = 0;
uint64_t pacedBytes = 0;

int FrameBytes() {
    return machine.con.rows * kColumns * 2;
}

bool HasBlink() {
    // Eight bytes at a time: the attribute bytes are the odd ones.
    const uint8_t* v = machine.video;
    uint64_t any = 0;
    for (int i = 0, n = FrameBytes(); i < n; i += 8) {
        uint64_t w;
        std::memcpy(&w, v + i, 8);
        any |= w;
    }
    return (any & 0x8000800080008000ull) != 0;
}

bool BlinkPhase(uint64_t now) {
    return (now / kBlinkHalfPeriodMs) % 2 == 0;
}

void Snapshot(Shown& s, bool blinkOn) {
    s.valid = true;
    std::memcpy(s.cells, machine.video, size_t(FrameBytes()));
    s.meta = CurrentFrame();
    s.meta.cells = nullptr;
    s.meta.blinkOn = blinkOn;
}

bool Differs(const Shown& s, bool blinkOn) {
    if (!s.valid) return true;
    const Frame now = CurrentFrame();
    const Frame& was = s.meta;
    return was.rows != now.rows || was.cursorX != now.cursorX || was.cursorY != now.cursorY ||
           was.cursorShape != now.cursorShape || was.pointerShown != now.pointerShown ||
           (now.pointerShown &&
            (was.pointerCol != now.pointerCol || was.pointerRow != now.pointerRow)) ||
           was.blinkOn != blinkOn || std::memcmp(s.cells, machine.video, size_t(FrameBytes())) != 0;
}

// The blink phase as the frame shows it: only a screen with blinking cells
// follows the clock, so a still screen never needs redrawing for it.
bool FrameBlink(uint64_t now) {
    return HasBlink() ? BlinkPhase(now) : true;
}

void PresentNow(uint64_t now, bool blinkOn) {
    if (machine.beep) {
        machine.beep = false;
        host->Beep();
    }
    Frame f = CurrentFrame();
    f.blinkOn = blinkOn;
    host->Present(f);
    Snapshot(shown, blinkOn);
    lastPresentMs = now;
}

// Polls in which the frame rate does not hold a frame back: the answer to
// input goes out at once (set by Collect, counted down by Sync).
int answerPolls = 0;

// Draws the frame if it changed; with force, whatever the frame rate.
void MaybePresent(bool force) {
    uint64_t now = host->NowMs();
    bool blinkOn = FrameBlink(now);
    bool redraw = host->NeedsRedraw();
    if (!redraw && !Differs(shown, blinkOn) && !machine.beep) return;
    if (!force && !redraw && shown.valid && answerPolls == 0 &&
        now < lastPresentMs + kFrameIntervalMs)
        return;
    PresentNow(now, blinkOn);
}

// Set while delay waits (not while output is paced): the mouse driver takes
// the reports that come then as a PC's program found them after its wait,
// all done.
bool waiting = false;

void Deliver(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Key) {
            if (QueuedKeystrokes() >= kKeyBufferKeystrokes) continue;
            machine.keys.push_back(e.code);
            if (e.extended) machine.keys.push_back(e.scan);
        } else {
            // Nobody may read the mouse for a long time (the title prompt):
            // keep the recent reports, which carry the whole state.
            if (machine.mouse.size() >= kMouseQueueLimit) machine.mouse.pop_front();
            machine.mouse.push_back(MouseEvent{e.col, e.row, e.buttons, waiting, e.wheel});
        }
    }
}

// Polls that may not sleep yet: input just arrived, and the program takes
// it in only after the sync point that brought it (the mouse driver reads
// its queue after the poll; a loop polls the mouse and then the keyboard).
int freshPolls = 0;
constexpr int kPollsAfterInput = 2;

// Kept from one poll to the next, so that taking a key in allocates
// nothing.
std::vector<InputEvent> collected;

bool Collect(int timeoutMs) {
    collected.clear();
    bool got = host->WaitInput(timeoutMs, collected) && !collected.empty();
    Deliver(collected);
    if (got) freshPolls = answerPolls = kPollsAfterInput;
    return got;
}

// How long the host may sleep before the screen needs drawing again: a
// frame held back by the frame rate, or the next blink phase.
int NextDrawDueMs(int limit) {
    uint64_t now = host->NowMs();
    int due = limit;
    if (Differs(shown, FrameBlink(now))) {
        uint64_t at = answerPolls > 0 ? now : lastPresentMs + kFrameIntervalMs;
        due = std::min<int64_t>(due, at > now ? int64_t(at - now) : 0);
    }
    if (HasBlink()) {
        int toFlip = int(kBlinkHalfPeriodMs - now % kBlinkHalfPeriodMs);
        due = std::min(due, toFlip);
    }
    return std::max(due, 0);
}

} // namespace

void SetHost(Host* h) {
    host = h;
    shown.valid = false;
    lastPoll.valid = false;
    lastPresentMs = 0;
    freshPolls = 0;
    answerPolls = 0;
    paceStartMs = 0;
    pacedBytes = 0;
}

Host* CurrentHost() {
    return host;
}

Frame CurrentFrame() {
    Frame f;
    f.cells = reinterpret_cast<const uint16_t*>(machine.video);
    f.rows = machine.con.rows;
    f.cursorX = machine.con.curX;
    f.cursorY = machine.con.curY;
    f.cursorShape = machine.con.cursorShape;
    f.pointerShown = machine.pointerShown;
    f.pointerCol = machine.pointerCol;
    f.pointerRow = machine.pointerRow;
    return f;
}

void Sync() {
    if (!host) return;
    MaybePresent(false);
    if (answerPolls > 0) --answerPolls;
    bool blinkOn = FrameBlink(host->NowMs());
    bool activity = Differs(lastPoll, blinkOn);
    if (activity) Snapshot(lastPoll, blinkOn);
    bool fresh = freshPolls > 0;
    if (fresh) --freshPolls;
    // A held mouse button is the exception to "nothing changes without
    // input": a loop may act on it on every pass (the article viewer pages
    // down every 100 ms while its strip is held), so then an idle poll looks
    // again soon. It also may not read the keyboard meanwhile (the viewer's
    // drag does not), so a waiting key does not keep such a poll spinning.
    bool held = mouse::State().buttons != 0;
    if (activity || fresh || (!machine.keys.empty() && !held)) {
        Collect(0);
        return;
    }
    // Nothing happened since the last poll: wait on the terminal instead
    // of spinning; a key ends the wait at once.
    if (Collect(NextDrawDueMs(held ? kHeldButtonWaitMs : kIdleWaitMaxMs))) return;
    MaybePresent(false);
}

namespace {

// Waits ms milliseconds, keeping every key that arrives meanwhile; delay
// marks the mouse reports that come then.
void Wait(unsigned ms, bool programDelay) {
    MaybePresent(true);
    uint64_t end = host->NowMs() + ms;
    for (;;) {
        uint64_t now = host->NowMs();
        if (now >= end) break;
        waiting = programDelay;
        Collect(NextDrawDueMs(int(end - now)));
        waiting = false;
        MaybePresent(false);
    }
    // A delay has waited already: the polls right after it are a program's
    // checks between the steps of an animation (the logo prompt), not a
    // loop that spins, and must not stretch the step.
    freshPolls = kPollsAfterInput;
}

} // namespace

void Sleep(unsigned ms) {
    if (!host) return;
    Wait(ms, true);
}

void WaitForKey() {
    if (!host) return;
    while (machine.keys.empty()) {
        MaybePresent(false);
        Collect(NextDrawDueMs(kIdleWaitMaxMs));
    }
}

void PaceOutput() {
    if (!host) return;
    // Bytes going out are activity even when they change no cell (an escape
    // sequence): the poll that follows one must not sleep until a key.
    freshPolls = kPollsAfterInput;
    uint64_t now = host->NowMs();
    // After a pause the driver starts afresh rather than racing to catch up.
    if (now > paceStartMs + pacedBytes * 1000 / kConsoleBytesPerSecond + 50) {
        paceStartMs = now;
        pacedBytes = 0;
    }
    ++pacedBytes;
    uint64_t due = paceStartMs + pacedBytes * 1000 / kConsoleBytesPerSecond;
    if (due > now + kFrameIntervalMs) Wait(unsigned(due - now), false);
}

int RunProgram(const std::vector<std::string>& argv) {
    if (!host) return -1;
    MaybePresent(true);
    int result = host->RunProgram(argv);
    shown.valid = false;
    return result;
}

void Finish() {
    if (!host) return;
    MaybePresent(true);
    host->Finish(CurrentFrame());
}

} // namespace pc
