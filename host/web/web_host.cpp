// The web host. The program runs as one blocking loop, as it did on DOS;
// Asyncify turns each wait into a return to the browser, which resumes the
// loop when an event arrives or the wait's time is up. The page's event
// handlers put keys and mouse reports into a queue here.
#include "host/web/web_host.h"

#include "host/web/browser_keys.h"
#include "host/web/picture_args.h"
#include "host/web/vga_text.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

namespace {

std::deque<InputEvent> queue;
char keyBuffer[32];
uint32_t pixels[vga::kWidth * vga::kHeight];

// The mouse reports the page sends are many; a program that does not read
// the mouse for a while (the title prompt) needs only the recent ones.
constexpr size_t kQueueLimit = 4096;

void Push(const InputEvent& e) {
    if (queue.size() >= kQueueLimit) queue.pop_front();
    queue.push_back(e);
}

InputEvent MouseReport(int col, int row, int buttons) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    e.col = col;
    e.row = row;
    e.buttons = buttons & 7;
    return e;
}

// A touch screen has no hover, so a tap is a pointer move to the cell and
// then a press and a release there. The menu picks its entry from where
// the pointer is when no button is down, and only once it has moved, so a
// tap first puts the pointer a cell to the side on the same row (a second
// tap on the cell the pointer stands on would be no move at all), then on
// the cell, then presses. Each step waits until the program has looked at
// the pointer in its new place: the move has been handed over, the mouse
// driver has taken it, and a status read has seen it. A wait or an
// animation (the menu's box opening, in delay) sees nothing, however many
// waits it takes. A program that never reads the mouse (the title prompt)
// gets the rest after a while all the same.
std::deque<std::vector<InputEvent>> tapSteps;
bool tapMoveGiven = false;
uint64_t tapGiveUpAt = 0;
constexpr int kTapWaitMs = 10;      // the longest a wait lasts while a tap's step is held back
constexpr int kTapHoldMaxMs = 1000; // and the longest the steps are held back

// The program has seen the pointer where the tap's last step put it.
bool TapMoveSeen() {
    return tapMoveGiven && pc::machine.mouse.empty() && !pc::mouse::State().moveUnread;
}

// The program's pointer cell is not drawn while the pointer is a finger: a
// PC mouse pointer has no place on a touch screen.
bool pointerByTouch = false;
bool pointerLookChanged = false;

void PointerBy(bool touch) {
    if (touch != pointerByTouch) pointerLookChanged = true;
    pointerByTouch = touch;
}

} // namespace

EM_JS(void, mrv_present,
      (const uint16_t* cells, int rows, const uint32_t* image, int cursorVisible, int cx, int cy,
       int cw, int ch, uint32_t color, int pointerShown, int pointerCol, int pointerRow,
       int blinkOn, int cursorX, int cursorY, int cursorShape, const char* text, int textBytes,
       int changedFrom, int changedTo),
      {
          Module.mrv.present(cells, rows, image, cursorVisible, cx, cy, cw, ch, color, pointerShown,
                             pointerCol, pointerRow, blinkOn, cursorX, cursorY, cursorShape,
                             text ? UTF8ToString(text, textBytes) : null, changedFrom, changedTo);
      });
EM_JS(void, mrv_beep, (), { Module.mrv.beep(); });
EM_JS(void, mrv_finished, (), { Module.mrv.finished(); });

EM_ASYNC_JS(void, mrv_sleep, (int ms), { await Module.mrv.sleep(ms); });
EM_ASYNC_JS(int, mrv_show_picture, (const char* file, int width, int height),
            { return await Module.mrv.showPicture(UTF8ToString(file), width, height); });
EM_ASYNC_JS(void, mrv_wait_dismiss, (), { await Module.mrv.waitDismiss(); });

namespace {

// The characters of the last frame whose text the page has: most frames
// change colours only (the highlight, blink, the pointer), and those leave
// the page's text as it is.
uint8_t textChars[50 * 80];
int textRows = 0;

bool TextChanged(const Frame& frame) {
    bool changed = frame.rows != textRows;
    textRows = frame.rows;
    for (int i = 0; i < frame.rows * 80; ++i) {
        const uint8_t ch = uint8_t(frame.cells[i]);
        changed |= ch != textChars[i];
        textChars[i] = ch;
    }
    return changed;
}

// What the page shows, so that a frame sends only the rows of cells that
// look different: a highlight, a blink, a line of a logo.
struct PageScreen {
    bool valid = false;
    int rows = 0;
    uint16_t cells[50 * 80];
    bool blinkOn = true;
    int pointer = -1; // the pointer's cell, -1 when not drawn
} page;

int RowOf(int cell) {
    return cell < 0 ? -1 : cell / 80;
}

bool Blinks(const uint16_t* row) {
    for (int x = 0; x < 80; ++x)
        if (row[x] & 0x8000) return true;
    return false;
}

// The scanlines [from, to) of the rows of cells that changed since the
// page's last frame, which the page then has.
void ChangedLines(const Frame& frame, int& from, int& to) {
    const int pointer = frame.pointerShown ? frame.pointerRow * 80 + frame.pointerCol : -1;
    int first = frame.rows, last = -1;
    for (int row = 0; row < frame.rows; ++row) {
        const uint16_t* now = frame.cells + row * 80;
        const uint16_t* was = page.cells + row * 80;
        const bool changed =
            !page.valid || frame.rows != page.rows || std::memcmp(now, was, 80 * 2) != 0 ||
            (frame.blinkOn != page.blinkOn && Blinks(now)) ||
            (pointer != page.pointer && (RowOf(pointer) == row || RowOf(page.pointer) == row));
        if (!changed) continue;
        first = std::min(first, row);
        last = row;
    }
    page.valid = true;
    page.rows = frame.rows;
    std::memcpy(page.cells, frame.cells, size_t(frame.rows) * 80 * 2);
    page.blinkOn = frame.blinkOn;
    page.pointer = pointer;
    const int height = vga::CellHeight(frame);
    from = last < 0 ? 0 : first * height;
    to = last < 0 ? 0 : (last + 1) * height;
}

void Draw(const Frame& frame) {
    // Only the rows that look different are drawn again (a pulsing prompt
    // changes one row ten times a second); the others are as they were.
    int changedFrom, changedTo;
    ChangedLines(frame, changedFrom, changedTo);
    const int height = vga::CellHeight(frame);
    vga::DrawCells(frame, pixels, changedFrom / height, changedTo / height);
    const vga::CursorBox c = vga::Cursor(frame);
    const std::string text = TextChanged(frame) ? vga::ScreenText(frame) : std::string();
    mrv_present(frame.cells, frame.rows, pixels, c.visible, c.x, c.y, c.width, c.height, c.color,
                frame.pointerShown, frame.pointerCol, frame.pointerRow, frame.blinkOn,
                frame.cursorX, frame.cursorY, frame.cursorShape,
                text.empty() ? nullptr : text.c_str(), int(text.size()), changedFrom, changedTo);
}

void DrawAsShown(Frame frame) {
    if (pointerByTouch) frame.pointerShown = false;
    Draw(frame);
}

} // namespace

// Called by the page's event handlers.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* mrv_key_buffer() {
    return keyBuffer;
}

// The key whose KeyboardEvent.key is in the key buffer. Returns 1 when it is
// one the program reads, so the page keeps it from the browser; give puts
// it into the program's queue.
EMSCRIPTEN_KEEPALIVE int mrv_key(int ctrl, int alt, int shift, int give) {
    keyBuffer[sizeof keyBuffer - 1] = 0;
    InputEvent e;
    if (!DecodeBrowserKey(keyBuffer, ctrl, alt, shift, e)) return 0;
    if (give) Push(e);
    return 1;
}

// A mouse's pointer event on the screen, in cells of the emulated screen.
EMSCRIPTEN_KEEPALIVE void mrv_mouse(int col, int row, int buttons) {
    PointerBy(false);
    Push(MouseReport(col, row, buttons));
}

// The mouse wheel over the screen: notches up (negative) or down, with the
// pointer and the buttons as they are.
EMSCRIPTEN_KEEPALIVE void mrv_wheel(int col, int row, int buttons, int notches) {
    PointerBy(false);
    InputEvent e = MouseReport(col, row, buttons);
    e.wheel = notches;
    Push(e);
}

// A finger on the screen: the pointer moves to its cell, and a tap presses
// and releases the left button there.
EMSCRIPTEN_KEEPALIVE void mrv_touch(int col, int row, int tap) {
    PointerBy(true);
    if (!tap) {
        Push(MouseReport(col, row, 0));
        return;
    }
    Push(MouseReport(col > 0 ? col - 1 : col + 1, row, 0));
    tapSteps = {{MouseReport(col, row, 0)}, {MouseReport(col, row, 1), MouseReport(col, row, 0)}};
    tapMoveGiven = false;
    tapGiveUpAt = uint64_t(emscripten_get_now()) + kTapHoldMaxMs;
}
}

uint64_t WebHost::NowMs() {
    return uint64_t(emscripten_get_now());
}

void WebHost::Present(const Frame& frame) {
    redraw_ = false;
    pointerLookChanged = false;
    DrawAsShown(frame);
}

bool WebHost::NeedsRedraw() {
    return redraw_ || pointerLookChanged;
}

bool WebHost::WaitInput(int timeoutMs, std::vector<InputEvent>& events) {
    if (!tapSteps.empty()) {
        const bool givenUp = NowMs() >= tapGiveUpAt;
        if (TapMoveSeen() || givenUp) {
            do {
                for (const InputEvent& e : tapSteps.front())
                    Push(e);
                tapSteps.pop_front();
            } while (givenUp && !tapSteps.empty());
            tapMoveGiven = false;
        }
        if (!tapSteps.empty()) timeoutMs = std::min(timeoutMs, kTapWaitMs);
    }
    if (queue.empty() && timeoutMs > 0) mrv_sleep(timeoutMs);
    bool got = !queue.empty();
    events.insert(events.end(), queue.begin(), queue.end());
    queue.clear();
    // The tap's last move goes with these events, or went before them.
    if (!tapSteps.empty()) tapMoveGiven = true;
    return got;
}

void WebHost::Beep() {
    mrv_beep();
}

uint64_t WebHost::FreeMemoryBytes() {
    // What malloc still holds free, and what the WebAssembly memory may
    // still grow by.
    return uint64_t(mallinfo().fordblks) + (emscripten_get_heap_max() - emscripten_get_heap_size());
}

void WebHost::ShowMessage(const std::string& text) {
    // White on black from the top left, the cursor on the line below.
    uint16_t cells[25 * 80];
    for (uint16_t& c : cells)
        c = 0x0720;
    int x = 0, y = 0;
    for (char ch : text) {
        if (ch == '\n' || x == 80) {
            x = 0;
            ++y;
        }
        if (ch != '\n' && y < 24) cells[y * 80 + x++] = uint16_t(0x0700 | uint8_t(ch));
    }
    Frame f;
    f.cells = cells;
    f.rows = 25;
    f.cursorX = 1;
    f.cursorY = y + 2;
    f.cursorShape = 2;
    Draw(f);
    mrv_wait_dismiss();
}

int WebHost::RunProgram(const std::vector<std::string>& argv) {
    const PictureRequest request = ReadPictureRequest(argv);
    int status = 0;
    switch (request.result) {
    case PictureRequest::Result::NotAProgram:
        return -1;
    case PictureRequest::Result::Refused:
        ShowMessage(request.message);
        status = request.status;
        break;
    case PictureRequest::Result::Show:
        status = mrv_show_picture(request.file.c_str(), request.width, request.height);
        if (status != 0) {
            ShowMessage("MRV2.DAT: " + request.file + ": is not a GIF picture");
            status = 1;
        }
        break;
    }
    // The keys, clicks and taps that ended the picture were the viewer's.
    queue.clear();
    tapSteps.clear();
    redraw_ = true;
    return status;
}

void WebHost::Finish(const Frame& last) {
    // What the terminal's history keeps: the rows down to the cursor, the
    // last of them up to the cursor.
    uint16_t cells[50 * 80];
    const int rows = last.rows;
    for (int i = 0; i < rows * 80; ++i) {
        const int row = i / 80 + 1, col = i % 80 + 1;
        const bool kept = row < last.cursorY || (row == last.cursorY && col < last.cursorX);
        cells[i] = kept ? last.cells[i] : 0x0720;
    }
    Frame f = last;
    f.cells = cells;
    f.pointerShown = false;
    Draw(f);
    mrv_finished();
}
