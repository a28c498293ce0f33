// Standard output on the DOS console: the C library's text-mode "\n", DOS's
// TAB expansion, and the ANSI console driver, one byte at a time.
//
// The driver behaves as the DOS 4 driver did; docs/ANSI-DRIVER.md has the
// table of what it does with each byte and sequence: parameters kept in one
// byte each, '=' and '?' ignored, immediate wrap after column 80, J clears
// the whole screen whatever its parameter. The device status report (n) and
// key reassignment (p) are parsed but not carried out: they would turn
// screen output into keystrokes.
#include "pc/machine.h"
#include "pc/sync.h"
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

constexpr uint8_t kEsc = 0x1B;

Ansi& A() {
    return machine.ansi;
}
Console& C() {
    return machine.con;
}

void ScrollScreen() {
    ScrollUp(1, 1, kColumns, C().rows, A().attr);
}

void LineFeed() {
    if (C().curY >= C().rows) {
        C().curY = C().rows;
        ScrollScreen();
    } else {
        ++C().curY;
    }
}

void WriteGlyph(uint8_t b) {
    SetCell(C().curX, C().curY, uint16_t(b | (A().attr << 8)));
    if (!A().wrap) {
        if (C().curX < kColumns) ++C().curX;
        return;
    }
    if (++C().curX > kColumns) {
        C().curX = 1;
        LineFeed();
    }
}

void Ordinary(uint8_t b) {
    switch (b) {
    case '\r':
        C().curX = 1;
        break;
    case '\n':
        LineFeed();
        break;
    case 7:
        machine.beep = true;
        break;
    case 8:
        if (C().curX > 1) --C().curX;
        break;
    default:
        WriteGlyph(b);
    }
}

int Count(int i) {
    int n = i < A().paramCount ? A().params[i] : 0;
    return n == 0 ? 1 : n;
}

void SetGraphicsRendition() {
    uint8_t& a = A().attr;
    int n = A().paramCount == 0 ? 1 : A().paramCount;
    for (int i = 0; i < n; ++i) {
        int p = i < A().paramCount ? A().params[i] : 0;
        if (p == 0)
            a = 0x07;
        else if (p == 1)
            a |= 0x08;
        else if (p == 4)
            a = uint8_t((a & 0xF8) | 0x01);
        else if (p == 5)
            a |= 0x80;
        else if (p == 7)
            a = uint8_t((a & 0xF8) | 0x70);
        else if (p == 8)
            a &= 0x88;
        else if (p >= 30 && p <= 37)
            a = uint8_t((a & 0xF8) | kAnsiIbmOrder[p - 30]);
        else if (p >= 40 && p <= 47)
            a = uint8_t((a & 0x8F) | (kAnsiIbmOrder[p - 40] << 4));
    }
}

// Set mode (h) and reset mode (l) differ only for 7, the line wrap; any
// other mode they know is a BIOS video mode either way.
void SetMode(bool on) {
    int n = A().paramCount == 0 ? 1 : A().paramCount;
    for (int i = 0; i < n; ++i) {
        int p = i < A().paramCount ? A().params[i] : 0;
        if (p == 7) {
            A().wrap = on;
        } else if (p <= 6 || (p >= 13 && p <= 19)) {
            // The BIOS blanks the text memory; the console stays in its
            // 80-column text mode with the rows it had.
            BlankVideoMemory();
            C().curX = C().curY = 1;
        }
    }
}

void Execute(uint8_t final) {
    Console& c = C();
    switch (final) {
    case 'A':
        c.curY = std::max(1, c.curY - Count(0));
        break;
    case 'B':
        c.curY = std::min(c.rows, c.curY + Count(0));
        break;
    case 'C':
        c.curX = std::min(kColumns, c.curX + Count(0));
        break;
    case 'D':
        c.curX = std::max(1, c.curX - Count(0));
        break;
    case 'H':
    case 'f': {
        int row = Count(0), col = Count(1);
        if (row > c.rows) break;
        c.curY = row;
        c.curX = std::min(col, kColumns);
        break;
    }
    case 'J':
        Fill(1, 1, kColumns, c.rows, uint16_t(' ' | (A().attr << 8)));
        c.curX = c.curY = 1;
        break;
    case 'K':
        Fill(c.curX, c.curY, kColumns, c.curY, uint16_t(' ' | (A().attr << 8)));
        break;
    case 'm':
        SetGraphicsRendition();
        break;
    case 'h':
        SetMode(true);
        break;
    case 'l':
        SetMode(false);
        break;
    case 's':
        A().saved = true;
        A().savedX = c.curX;
        A().savedY = c.curY;
        break;
    case 'u':
        c.curX = A().saved ? A().savedX : 1;
        c.curY = A().saved ? std::min(A().savedY, c.rows) : 1;
        break;
    default:
        break; // n, p, q, R: not carried out
    }
}

bool IsFinal(uint8_t b) {
    return b != 0 && std::strchr("ABCDHfJKRhlmnpqsu", b) != nullptr;
}

} // namespace

void AnsiByte(uint8_t b) {
    Ansi& a = A();
    switch (a.state) {
    case Ansi::State::Text:
        if (b == kEsc)
            a.state = Ansi::State::Escape;
        else
            Ordinary(b);
        return;
    case Ansi::State::Escape:
        if (b == '[') {
            a.state = Ansi::State::Params;
            a.paramCount = 0;
            std::memset(a.params, 0, sizeof a.params);
        } else {
            // The ESC is dropped and the next byte is plain output, even
            // when it is an ESC itself.
            a.state = Ansi::State::Text;
            Ordinary(b);
        }
        return;
    case Ansi::State::Quote:
        if (b == a.quote) a.state = Ansi::State::Params;
        return;
    case Ansi::State::Params:
        if (b >= '0' && b <= '9') {
            if (a.paramCount == 0) a.paramCount = 1;
            if (a.paramCount <= 16) {
                uint8_t& p = a.params[a.paramCount - 1];
                p = uint8_t(p * 10 + (b - '0'));
            }
        } else if (b == ';') {
            if (a.paramCount == 0) a.paramCount = 1;
            if (a.paramCount < 16) ++a.paramCount;
        } else if (b == '=' || b == '?') {
        } else if (b == '"' || b == '\'') {
            if (a.paramCount == 0) a.paramCount = 1;
            a.quote = char(b);
            a.state = Ansi::State::Quote;
        } else {
            a.state = Ansi::State::Text;
            if (IsFinal(b))
                Execute(b);
            else
                Ordinary(b);
        }
        return;
    }
}

void AnsiDropSequence() {
    A().state = Ansi::State::Text;
}

// DOS's console output: '\n' arrives as CR LF (text mode of the C library),
// TAB is expanded to the next multiple of 8 of the column count DOS keeps
// itself, which counts printable bytes since the last CR and knows nothing of
// cursor-moving sequences.
static void DosByte(uint8_t b) {
    Ansi& a = A();
    if (b == '\t') {
        do {
            DosByte(' ');
        } while (a.dosColumn % 8 != 0);
        return;
    }
    if (b == '\r')
        a.dosColumn = 0;
    else if (b == 8) {
        if (a.dosColumn > 0) --a.dosColumn;
    } else if (b >= 0x20)
        ++a.dosColumn;
    AnsiByte(b);
    PaceOutput();
}

void StdoutByte(uint8_t b) {
    if (b == '\n') DosByte('\r');
    DosByte(b);
}

} // namespace pc
