/*
 * Plays a queue of timed input to the program on a virtual clock and records the frames it
 * presents. The input methods all end in Queue, which keeps script_ in time order; WaitInput and
 * RunProgram take due events off its front and move now forward. Both also update lastDelivery_,
 * from which the idle limit is counted.
 */
#include "tests/support/script_host.h"

#include "pc/machine.h"
#include "pc/sync.h"

#include <algorithm>

Shot TakeShot(const Frame& f, uint64_t at) {
    Shot s;
    s.cells.assign(f.cells, f.cells + f.rows * 80);
    s.rows = f.rows;
    s.cursorX = f.cursorX;
    s.cursorY = f.cursorY;
    s.cursorShape = f.cursorShape;
    s.pointerShown = f.pointerShown;
    s.pointerCol = f.pointerCol;
    s.pointerRow = f.pointerRow;
    s.blinkOn = f.blinkOn;
    s.at = at;
    return s;
}

std::string Shot::Text(int x0, int x1, int y) const {
    std::string s;
    for (int x = x0; x <= x1; ++x)
        s += char(Char(x, y));
    return s;
}

std::string Shot::Row(int y) const {
    std::string s = Text(1, 80, y);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

void ScriptHost::Queue(const InputEvent& e, uint64_t at) {
    Timed t{std::max(at, now), e};
    // Goes after events already queued for the same time, so Keys("ab") arrives as a, then b.
    auto pos = std::upper_bound(script_.begin(), script_.end(), t.at,
                                [](uint64_t a, const Timed& b) { return a < b.at; });
    script_.insert(pos, t);
}

void ScriptHost::Key(uint8_t code, uint64_t at) {
    Queue(InputEvent::Key(code), at);
}

void ScriptHost::Keys(const std::string& text, uint64_t at) {
    for (char c : text)
        Key(uint8_t(c), at);
}

void ScriptHost::Extended(uint8_t scan, uint64_t at) {
    Queue(InputEvent::Extended(scan), at);
}

void ScriptHost::Mouse(int col, int row, int buttons, uint64_t at) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    e.col = col;
    e.row = row;
    // After a report at column 5 with no button, a press at column 9 queues a move to 9 with no
    // button, then the press, both for the same time.
    if (reportsMotion && buttons != mouseButtons_ && (col != mouseCol_ || row != mouseRow_)) {
        e.buttons = mouseButtons_;
        Queue(e, at);
    }
    e.buttons = buttons;
    Queue(e, at);
    mouseCol_ = col;
    mouseRow_ = row;
    mouseButtons_ = buttons;
}

void ScriptHost::Wheel(int notches, uint64_t at) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    // The position is -1 until Mouse is first called.
    e.col = std::max(mouseCol_, 0);
    e.row = std::max(mouseRow_, 0);
    e.buttons = mouseButtons_;
    e.wheel = notches;
    Queue(e, at);
}

void ScriptHost::Present(const Frame& frame) {
    frames.push_back(TakeShot(frame, now));
    // Long runs keep the recent past only.
    if (frames.size() > 4000) frames.erase(frames.begin(), frames.begin() + 1000);
}

bool ScriptHost::WaitInput(int timeoutMs, std::vector<InputEvent>& events) {
    uint64_t until = now + uint64_t(std::max(timeoutMs, 0));
    if (script_.empty()) {
        // With the last delivery at 1000 and a limit of 60000, a wait begun at 61000 throws; an
        // earlier one just passes its timeout.
        if (now >= lastDelivery_ + idleLimitMs) throw ScriptEnd();
        now = until;
        return false;
    }
    // From 100 with a timeout of 50, an event at 120 stops the clock there; one at 400 leaves it
    // at 150 with nothing delivered.
    if (script_.front().at > now) now = std::min(until, script_.front().at);
    bool got = false;
    // Everything due arrives together, as one read from a terminal would.
    while (!script_.empty() && script_.front().at <= now) {
        events.push_back(script_.front().event);
        script_.pop_front();
        got = true;
    }
    if (got) lastDelivery_ = now;
    return got;
}

int ScriptHost::RunProgram(const std::vector<std::string>& argv) {
    programs.push_back(argv);
    if (programResult == -1) return -1;
    now += programRunMs;
    bool took = false;
    while (!script_.empty() && script_.front().at <= now) {
        script_.pop_front();
        took = true;
    }
    // Time spent in the started program must not count as idle waiting.
    if (took || programRunMs) lastDelivery_ = now;
    return programResult;
}

void ScriptHost::Finish(const Frame& f) {
    finished = true;
    last = TakeShot(f, now);
}
