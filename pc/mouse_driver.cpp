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
#include <cstring>

namespace mouse {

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

// Entering the conditional hide area hides the pointer once, as a
// HidePointer call would; ShowPointer brings it back.
void CheckHideArea() {
    if (!d.hideArea) return;
    if (d.x >= d.areaX1 && d.x <= d.areaX2 && d.y >= d.areaY1 && d.y <= d.areaY2) {
        --d.showLevel;
        d.hideArea = false;
    }
}

void MoveTo(int x, int y) {
    d.x = std::clamp(x, d.minX, d.maxX);
    d.y = std::clamp(y, d.minY, d.maxY);
    CheckHideArea();
}

// The most notches the wheel counter holds either way: a flood of turns is
// a few pages, not minutes of scrolling.
constexpr int kMaxWheel = 32;

// Button numbers as functions 5 and 6 take them, and their bits.
constexpr int kButtonBit[3] = {1, 2, 4}; // left, right, middle

void TakeReport(const pc::MouseEvent& e) {
    int px = e.col * kPixelsPerCell, py = e.row * kPixelsPerCell;
    if (d.mouseSeen) {
        d.mickeysX += (px - d.mouseX) * d.ratioX / kPixelsPerCell;
        d.mickeysY += (py - d.mouseY) * d.ratioY / kPixelsPerCell;
    }
    d.mouseSeen = true;
    d.mouseX = px;
    d.mouseY = py;
    MoveTo(px, py);
    d.wheel = std::clamp(d.wheel + e.wheel, -kMaxWheel, kMaxWheel);
    int now = e.buttons & 7;
    int changed = now ^ d.buttons;
    for (int b = 0; b < 3; ++b) {
        if (!(changed & kButtonBit[b])) continue;
        ButtonLog& log = (now & kButtonBit[b]) ? d.presses[b] : d.releases[b];
        ++log.count;
        log.x = d.x;
        log.y = d.y;
    }
    if (changed) {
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

void ButtonData(REGPACK& r, ButtonLog* logs) {
    Poll();
    int b = Signed(r.r_bx);
    r.r_ax = Word(d.buttons);
    d.changeUnread = d.moveUnread = false;
    if (b < 0 || b > 2) {
        r.r_bx = 0;
        r.r_cx = Word(d.x);
        r.r_dx = Word(d.y);
        return;
    }
    ButtonLog& log = logs[b];
    r.r_bx = log.count;
    r.r_cx = Word(log.x);
    r.r_dx = Word(log.y);
    log.count = 0;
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
        d.hideArea = false;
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
    case kPressData:
        ButtonData(r, d.presses);
        break;
    case kReleaseData:
        ButtonData(r, d.releases);
        break;
    case kHorizontalRange:
        Range(r, d.minX, d.maxX);
        break;
    case kVerticalRange:
        Range(r, d.minY, d.maxY);
        break;
    case kGraphicsPointer:
        d.hotX = int16_t(r.r_bx);
        d.hotY = int16_t(r.r_cx);
        if (const void* masks = MK_FP(r.r_es, r.r_dx)) std::memcpy(d.shape, masks, sizeof d.shape);
        break;
    case kMotionCounters:
        Poll();
        r.r_cx = Word(d.mickeysX);
        r.r_dx = Word(d.mickeysY);
        d.mickeysX = d.mickeysY = 0;
        break;
    case kWheel:
        r.r_bx = Word(d.wheel);
        d.wheel = 0;
        break;
    case kMickeyRatio:
        d.ratioX = Signed(r.r_cx);
        d.ratioY = Signed(r.r_dx);
        break;
    case kConditionalHide:
        d.areaX1 = std::min(Signed(r.r_cx), Signed(r.r_si));
        d.areaX2 = std::max(Signed(r.r_cx), Signed(r.r_si));
        d.areaY1 = std::min(Signed(r.r_dx), Signed(r.r_di));
        d.areaY2 = std::max(Signed(r.r_dx), Signed(r.r_di));
        d.hideArea = true;
        CheckHideArea();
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

} // namespace mouse

void intr(int intno, REGPACK* r) {
    if (intno != mouse::kMouseInterrupt || !r || !mouse::Installed()) return;
    mouse::Call(*r);
}

namespace {

// Blocks of host memory that have been given a segment number, the most
// recent ones kept.
constexpr int kFarBlocks = 16;
constexpr uint16_t kFirstSegment = 0x2000;
uintptr_t farBase[kFarBlocks];
int farNext = 0;

int FarBlock(const void* p) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (int i = 0; i < kFarBlocks; ++i)
        if (farBase[i] && a >= farBase[i] && a - farBase[i] <= 0xFFFF) return i;
    int i = farNext;
    farNext = (farNext + 1) % kFarBlocks;
    farBase[i] = a;
    return i;
}

} // namespace

uint16_t FP_SEG(const void* p) {
    return uint16_t(kFirstSegment + FarBlock(p));
}

uint16_t FP_OFF(const void* p) {
    return uint16_t(reinterpret_cast<uintptr_t>(p) - farBase[FarBlock(p)]);
}

const void* MK_FP(uint16_t seg, uint16_t off) {
    int i = seg - kFirstSegment;
    if (i < 0 || i >= kFarBlocks || !farBase[i]) return nullptr;
    return reinterpret_cast<const void*>(farBase[i] + off);
}
