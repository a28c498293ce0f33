// The console calls: text modes, the window, colours, cprintf into video
// memory, the cursor, delay and the keyboard.
#include "console/console.h"

#include "pc/machine.h"
#include "pc/sync.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using pc::machine;

namespace {

pc::Console& C() {
    return machine.con;
}

// Reads rows, so a mode change has to set rows first.
void WholeScreenWindow() {
    C().winLeft = 1;
    C().winTop = 1;
    C().winRight = pc::kColumns;
    C().winBottom = C().rows;
}

void ScrollWindow() {
    pc::ScrollUp(C().winLeft, C().winTop, C().winRight, C().winBottom, C().attr);
}

// The column stays as it is, so text needs "\r\n" to start a new line at the left edge. On the
// bottom row the window scrolls and the cursor stays there.
void WindowLineFeed() {
    if (++C().curY > C().winBottom) {
        C().curY = C().winBottom;
        ScrollWindow();
    }
}

// curX and curY are 1-based screen positions, not relative to the window. Backspace only moves the
// cursor and stops at the left edge; the cell keeps its character.
void ConsoleByte(uint8_t b) {
    pc::Console& c = C();
    switch (b) {
    case 7:
        machine.beep = true;
        break;
    case 8:
        if (c.curX > c.winLeft) --c.curX;
        break;
    case 13:
        c.curX = c.winLeft;
        break;
    case 10:
        WindowLineFeed();
        break;
    default:
        // Character in the low byte, attribute in the high one: 'A' with attribute 0x1F is stored
        // as 0x1F41.
        pc::SetCell(c.curX, c.curY, uint16_t(b | (c.attr << 8)));
        // Wrapping happens right after the last column is written, so a character in the bottom
        // right cell scrolls the window at once.
        if (++c.curX > c.winRight) {
            c.curX = c.winLeft;
            WindowLineFeed();
        }
    }
}

// Formats as printf does and hands each byte to `put`; the text of a line
// or two is formatted on the stack, so the menus' and viewers' many calls
// allocate nothing.
template <class Put> int FormatEach(const char* format, va_list args, Put put) {
    // The first pass uses up the copy, leaving args intact for a second pass over long text. 255
    // bytes still fit in small beside the closing zero; 256 go to the vector.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    if (n < int(sizeof small)) {
        for (int i = 0; i < n; ++i)
            put(uint8_t(small[i]));
        return n;
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    for (int i = 0; i < n; ++i)
        put(uint8_t(big[size_t(i)]));
    return n;
}

} // namespace

void textmode(int mode) {
    pc::Console& c = C();
    if (mode == C4350) {
        // From mode 3 only the 8x8 font is loaded: video memory keeps what
        // it holds, including what was written past the visible page.
        c.mode = C4350;
        c.rows = 50;
    } else {
        // Asking for 25 lines when already in that mode keeps the text and cursor; only the window
        // and the colours are reset.
        if (c.mode != C80) {
            pc::BlankVideoMemory();
            c.curX = c.curY = 1;
        }
        c.mode = C80;
        c.rows = 25;
    }
    if (c.curY > c.rows) c.curY = c.rows;
    WholeScreenWindow();
    c.attr = c.startupAttr;
}

void clrscr() {
    pc::Console& c = C();
    pc::Fill(c.winLeft, c.winTop, c.winRight, c.winBottom, uint16_t(' ' | (c.attr << 8)));
    c.curX = c.winLeft;
    c.curY = c.winTop;
}

// Takes screen coordinates, whatever window is in force. A rectangle that does not fit is ignored
// and leaves window and cursor alone.
void window(int left, int top, int right, int bottom) {
    pc::Console& c = C();
    if (left < 1 || left > right || right > pc::kColumns) return;
    if (top < 1 || top > bottom || bottom > c.rows) return;
    c.winLeft = left;
    c.winTop = top;
    c.winRight = right;
    c.winBottom = bottom;
    c.curX = left;
    c.curY = top;
}

// Relative to the window: with winLeft at 10, x = 3 means screen column 12. A target outside the
// window leaves the cursor where it was.
void gotoxy(int x, int y) {
    pc::Console& c = C();
    int ax = c.winLeft + x - 1, ay = c.winTop + y - 1;
    if (x < 1 || y < 1 || ax > c.winRight || ay > c.winBottom) return;
    c.curX = ax;
    c.curY = ay;
}

// Keeps the background bits and takes bit 7 from color too: 0x17 with color 14 becomes 0x1E.
void textcolor(int color) {
    C().attr = uint8_t((C().attr & 0x70) | (color & 0x8F));
}

// Keeps the foreground and bit 7: 0x1E with color 4 becomes 0x4E.
void textbackground(int color) {
    C().attr = uint8_t((C().attr & 0x8F) | ((color & 7) << 4));
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatEach(format, args, ConsoleByte);
    va_end(args);
    return n;
}

void _setcursortype(int type) {
    C().cursorShape = type;
}

void delay(unsigned ms) {
    pc::Sleep(ms);
}

int kbhit() {
    // Syncs only when no key is queued, then looks again, as the sync may have brought one.
    if (machine.keys.empty()) pc::Sync();
    return machine.keys.empty() ? 0 : 1;
}

int getch() {
    // front() needs a non-empty queue, so WaitForKey must not return without a key.
    if (machine.keys.empty()) pc::WaitForKey();
    uint8_t k = machine.keys.front();
    machine.keys.pop_front();
    return k;
}

unsigned long farcoreleft() {
    Host* host = pc::CurrentHost();
    return host ? (unsigned long)host->FreeMemoryBytes() : 0;
}

unsigned long coreleft() {
    return farcoreleft();
}

// The arguments must end with a null const char*. arg0 has to repeat path and is not added twice:
// "a", "a", "b" runs with {"a", "b"}. Anything else gives -1 before a program is started.
int spawnl(int mode, const char* path, const char* arg0, ...) {
    if (mode != P_WAIT || !path || !arg0 || std::strcmp(path, arg0) != 0) return -1;
    std::vector<std::string> argv{path};
    va_list args;
    va_start(args, arg0);
    while (const char* a = va_arg(args, const char*))
        argv.emplace_back(a);
    va_end(args);
    return pc::RunProgram(argv);
}

// Formats like cprintf but bypasses ConsoleByte, so its window wrapping does not apply here.
int dosprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatEach(format, args, pc::StdoutByte);
    va_end(args);
    return n;
}

int dosputc(int c) {
    pc::StdoutByte(uint8_t(c));
    return c & 0xFF;
}

void dosdropsequence() {
    pc::AnsiDropSequence();
}

// Hands out the memory itself, not a copy; writes through it do not move the cursor.
uint8_t* VideoMemory() {
    return machine.video;
}
