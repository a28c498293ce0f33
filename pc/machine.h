// The emulated PC: video memory, console state, the ANSI console driver's
// state, the keystroke queue and the mouse input that the host delivers.
//
// Plain state, no I/O. Whatever needs the real world goes through the host
// seam (pc/host.h), which the program's entry point installs.
#pragma once

#include <cstdint>
#include <deque>

class Host;

namespace pc {

constexpr int kColumns = 80;
constexpr int kVideoBytes = 0x8000; // 32 KiB of colour text memory at B800h
constexpr uint16_t kBlankCell = 0x0720;

// Cursor shapes as _setcursortype takes them.
constexpr int kNoCursor = 0;
constexpr int kSolidCursor = 1;
constexpr int kNormalCursor = 2;

struct Console {
    int mode = 3;  // 3: 80x25 colour, 64: 80x50 (VGA 8x8 font)
    int rows = 25; // visible rows of the mode
    // Window, inclusive, 1-based screen cells.
    int winLeft = 1, winTop = 1, winRight = kColumns, winBottom = 25;
    uint8_t attr = 0x07;        // attribute used by clrscr and cprintf
    uint8_t startupAttr = 0x07; // what textmode gives back
    // The one hardware cursor, shared with standard output; 1-based screen cells.
    int curX = 1, curY = 1;
    int cursorShape = kNormalCursor;
};

// State of the DOS ANSI console driver that standard output goes through.
struct Ansi {
    enum class State { Text, Escape, Params, Quote };
    State state = State::Text;
    uint8_t attr = 0x07;
    bool wrap = true;
    uint8_t params[16] = {};
    int paramCount = 0;
    char quote = 0;
    bool saved = false;
    int savedX = 1, savedY = 1;
    uint8_t dosColumn = 0; // DOS's own column count, used to expand TAB
};

// A mouse report from the host, in cells of the emulated screen (0-based),
// already relative to where the screen is drawn on the terminal.
struct MouseEvent {
    int col = 0, row = 0;
    int buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
    // It came while the program waited in delay rather than while it
    // polled (or wrote).
    bool whileWaiting = false;
    int wheel = 0; // notches turned: up negative, down positive
};

struct Machine {
    uint8_t video[kVideoBytes];
    Console con;
    Ansi ansi;
    std::deque<uint8_t> keys; // what getch returns, extended keys as 0, scan
    std::deque<MouseEvent> mouse;
    // Pointer as the mouse driver wants it drawn: shown when its show level is 0.
    bool pointerShown = false;
    int pointerCol = 0, pointerRow = 0; // 0-based cells
    bool beep = false;                  // BEL written since the last frame
};

extern Machine machine;

// Puts the machine in the state of a PC just booted into mode 3: blank
// screen, cursor home, everything else at its power-on value.
void Reset();

// What a BIOS mode set does to the text memory: all of it, every page,
// becomes light grey spaces.
void BlankVideoMemory();

uint16_t Cell(int x, int y); // 1-based screen cell
void SetCell(int x, int y, uint16_t cell);
void ScrollUp(int left, int top, int right, int bottom, uint8_t fillAttr);
void Fill(int left, int top, int right, int bottom, uint16_t cell);

// Standard output through the DOS console device and its ANSI driver.
// '\n' goes out as CR LF, TAB is expanded by DOS's column count.
void StdoutByte(uint8_t b);
// One byte straight to the ANSI driver, as the console device gets it.
void AnsiByte(uint8_t b);
// Output cut short: the driver forgets an escape sequence it is in the middle
// of, so the next byte is read afresh, as after a complete one. What the
// sequence would have done is not done.
void AnsiDropSequence();

} // namespace pc
