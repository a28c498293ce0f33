// The INT 33h mouse driver of the emulated PC.
//
// A DOS driver took the mouse's movements in from its interrupt handler the
// moment they happened. Here the host queues the terminal's reports
// (pc::machine.mouse) and the driver takes them in whenever it is called.
// The status calls are polls, so they are sync points: the frame is drawn
// and new input collected before they answer.
//
// The pointer is never written into video memory. The driver tells the host
// where it is and whether it shows; the host inverts that cell's colours in
// the frame, as the DOS text pointer did with its default masks.
#include "pc/mouse_driver.h"

#include "pc/machine.h"
#include "pc/sync.h"

#include <algorithm>

namespace pc::mouse {

namespace {

Driver d;

int Signed(uint16_t v) {
    return int16_t(v);
}
uint16_t Word(int v) {
    return uint16_t(v);
}

bool Installed() {
    Host* host = pc::CurrentHost();
    return host && host->HasMouse();
}

// The host draws the pointer at level 0, and only where a DOS driver would
// have drawn it on the visible page.
void ShowOnFrame() {
    int col = d.x / kPixelsPerCell, row = d.y / kPixelsPerCell;
    bool onPage = d.x >= 0 && d.y >= 0 && col < pc::kColumns && row < pc::machine.con.rows;
    pc::machine.pointerShown = d.showLevel == 0 && onPage;
    if (onPage) {
        pc::machine.pointerCol = col;
        pc::machine.pointerRow = row;
    }
}

void MoveTo(int x, int y) {
    d.x = std::clamp(x, d.minX, d.maxX);
    d.y = std::clamp(y, d.minY, d.maxY);
}

// The most notches the wheel counter holds either way: a flood of turns is
// a few pages, not minutes of scrolling.
constexpr int kMaxWheel = 32;

void TakeReport(const pc::MouseEvent& e) {
    int px = e.col * kPixelsPerCell, py = e.row * kPixelsPerCell;
    d.mouseSeen = true;
    d.mouseX = px;
    d.mouseY = py;
    MoveTo(px, py);
    d.wheel = std::clamp(d.wheel + e.wheel, -kMaxWheel, kMaxWheel);
    int now = e.buttons & 7;
    if (now != d.buttons) {
        d.buttons = now;
        d.changeUnread = true;
    }
}

// Everything the terminal reported, up to a second button change that would
// overtake one no status read has seen yet.
//
// A PC's pointer moved before it clicked, so a program polling the mouse saw
// the pointer arrive before the button went down. A terminal sends the move
// and the press in one read (xterm), or only the press (mlterm), so while
// the program polls, a button change waits behind any move no status read
// has seen yet, and a press reported somewhere else than the pointer moves
// the pointer there first and waits. Reports that came while the program
// waited in delay are taken as they come: a PC's program found the move and
// the click both done after its wait (the logo prompt reads the button once
// every 100 ms). See docs/INPUT.md, Mouse.
void TakeReports() {
    auto& queue = pc::machine.mouse;
    while (!queue.empty()) {
        const pc::MouseEvent& e = queue.front();
        bool change = (e.buttons & 7) != d.buttons;
        bool polled = !e.whileWaiting;
        if (change && (d.changeUnread || (polled && d.moveUnread))) break;
        int x = std::clamp(e.col * kPixelsPerCell, d.minX, d.maxX);
        int y = std::clamp(e.row * kPixelsPerCell, d.minY, d.maxY);
        bool moved = x != d.x || y != d.y;
        if (change && moved && polled) {
            pc::MouseEvent move = e;
            move.buttons = d.buttons;
            move.wheel = 0; // the turn goes with the report itself
            TakeReport(move);
            d.moveUnread = true;
            break;
        }
        TakeReport(e);
        queue.pop_front();
        if (moved) d.moveUnread = true;
    }
}

// A status read: new input first, then what it reports counts as seen.
void Poll() {
    pc::Sync();
    TakeReports();
}

void Reset(REGPACK& r) {
    // Reports not taken in yet happened before the reset: only where the
    // mouse is and which buttons are down survive it. Without one, the
    // buttons count as up: the reset after the picture viewer must not keep
    // a button whose release went to the viewer.
    auto& queue = pc::machine.mouse;
    int buttons = 0;
    bool seen = d.mouseSeen;
    int mouseX = d.mouseX, mouseY = d.mouseY;
    if (!queue.empty()) {
        const pc::MouseEvent& e = queue.back();
        buttons = e.buttons & 7;
        seen = true;
        mouseX = e.col * kPixelsPerCell;
        mouseY = e.row * kPixelsPerCell;
        queue.clear();
    }
    d = Driver{};
    d.buttons = buttons;
    d.mouseSeen = seen;
    d.mouseX = mouseX;
    d.mouseY = mouseY;
    // Full ranges of the text mode in use, the pointer in the middle.
    d.maxX = pc::kColumns * kPixelsPerCell - 1;
    d.maxY = pc::machine.con.rows * kPixelsPerCell - 1;
    d.x = (d.maxX + 1) / 2;
    d.y = (d.maxY + 1) / 2;
    r.r_ax = kDriverPresent;
    r.r_bx = kButtonCount;
}

void Range(REGPACK& r, int& lo, int& hi) {
    lo = Signed(r.r_cx);
    hi = Signed(r.r_dx);
    if (lo > hi) std::swap(lo, hi);
    MoveTo(d.x, d.y);
}

void Call(REGPACK& r) {
    if (r.r_ax != kReset) TakeReports();
    switch (r.r_ax) {
    case kReset:
        Reset(r);
        break;
    case kShowPointer:
        if (d.showLevel < 0) ++d.showLevel;
        break;
    case kHidePointer:
        --d.showLevel;
        break;
    case kGetStatus:
        // Turns a program did not read the wheel for are not saved up.
        d.wheel = 0;
        Poll();
        r.r_bx = Word(d.buttons);
        r.r_cx = Word(d.x);
        r.r_dx = Word(d.y);
        d.changeUnread = d.moveUnread = false;
        break;
    case kSetPosition:
        MoveTo(Signed(r.r_cx), Signed(r.r_dx));
        break;
    case kVerticalRange:
        Range(r, d.minY, d.maxY);
        break;
    case kWheel:
        r.r_bx = Word(d.wheel);
        d.wheel = 0;
        break;
    default:
        // A function this driver does not have: registers come back as
        // they went in.
        break;
    }
    ShowOnFrame();
}

} // namespace

const Driver& State() {
    return d;
}

void PowerOn() {
    d = Driver{};
    d.maxX = pc::kColumns * kPixelsPerCell - 1;
    d.maxY = 25 * kPixelsPerCell - 1;
    d.x = (d.maxX + 1) / 2;
    d.y = (d.maxY + 1) / 2;
}

} // namespace pc::mouse

void intr(int intno, REGPACK* r) {
    if (intno != pc::mouse::kMouseInterrupt || !r || !pc::mouse::Installed()) return;
    pc::mouse::Call(*r);
}
