// ANSI logos and listings: the entry's bytes go out on standard output one
// at a time, so the ANSI driver builds the picture up at its own speed, and a
// pulsing "PRESS A KEY" waits on the bottom row for a key or a held button.
#include "program/art/art.h"

#include "program/article/datafile.h"
#include "program/article/textoff.h"
#include "program/menu/menu.h"
#include "program/menu/tables.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/shell/PMAIN.h"

#include <cstdio>
#include <iterator>

namespace program {

namespace {

// The bytes that end an entry of the content file: its field end, and the
// 0xFF that reads the same as the end of the file.
constexpr int kFieldEnd = 0xFA;
constexpr int kEndOfFile = 0xFF;

// The prompt: "PRESS A KEY" in columns 35-45, between a dot, a small o and
// a capital O on either side; columns 34 and 46 keep what the logo left.
constexpr int kPromptTextX = 35;
constexpr int kPromptStepMs = 100;
constexpr int kPulse[] = {WHITE, LIGHTGRAY, DARKGRAY, LIGHTGRAY};
// The steps the mouse is read before: the first three.
constexpr int kMouseReadSteps = 3;
struct Ring {
    int leftX, rightX, color;
    const char* glyph;
};
constexpr Ring kRings[] = {
    {33, 47, WHITE, "O"},
    {32, 48, LIGHTGRAY, "o"},
    {31, 49, DARKGRAY, "."},
};

void PromptText(int row, int color) {
    gotoxy(kPromptTextX, row);
    textcolor(color);
    cprintf("PRESS A KEY");
}

void ReportMissingAscii() {
    DrawMainMenu();
    gotoxy(1, 1);
    ErrorLabel();
    cprintf("cannot find ascii!\n");
    textcolor(kAfterErrorColour);
    ShowMouse();
}

} // namespace

void ShowAAscii() {
    int mx = 0, my = 0, button = 0;

    article = 0;
    for (int i = 1; i <= currentmenu - 1; ++i)
        article += NumSelect[i - 1];
    article += currentselect;

    if (ShowAscii() < 0) return;

    // The row that matches the mode ShowAscii chose.
    int row = (currentmenu == 1 || currentmenu == 2) ? 25 : 50;
    for (const Ring& r : kRings) {
        textcolor(r.color);
        gotoxy(r.leftX, row);
        cprintf("%s", r.glyph);
        gotoxy(r.rightX, row);
        cprintf("%s", r.glyph);
    }
    _setcursortype(_NOCURSOR);

    // White, light grey, dark grey, light grey, 100 ms each; the button is
    // read before each of the first three steps, and the one read before the
    // dark grey step is the one that counts at the end of the cycle. So a
    // button ends the prompt when it is down at that reading, or went down
    // since the reading before (the driver keeps a press until a status read
    // has reported it, so a click released in between still counts). A
    // button held through the prompt ends it too, and the menu loop then
    // runs the entry again.
    bool key = false;
    do {
        for (int step = 0; step < int(std::size(kPulse)); ++step) {
            if (step < kMouseReadSteps) GetMouseStatus(&mx, &my, &button);
            PromptText(row, kPulse[step]);
            delay(kPromptStepMs);
        }
        key = kbhit();
    } while (!key && button == 0);

    // Only the first code: the second of an extended key goes on to the
    // menu loop.
    if (key) getch();

    DrawMainMenu();
    ShowMouse();
}

int ShowAscii() {
    textbackground(BLACK);
    clrscr();
    // Leaving the 50-row menu screen clears the screen and homes the cursor,
    // which is where the logo expects to start.
    if (currentmenu == 1 || currentmenu == 2)
        LowRes();
    else
        HighRes();
    HideMouse();

    long offset = TextOff[article - 1] + 1;
    if (!dfp || std::fseek(dfp, offset, SEEK_SET) != 0) {
        ReportMissingAscii();
        return -1;
    }

    // Up to the field's end, but never into the next entry's slot: a file
    // that lacks the terminator (a damaged one, or one of zeros) still ends
    // where the entry must end. A key stops the output after the byte in
    // hand, and the sequence that byte may have left open is dropped, so
    // the colour reset below is not written as text.
    long end = EntrySlotEnd(article);
    for (long at = offset; end < 0 || at < end; ++at) {
        int ch = std::fgetc(dfp);
        if (ch == EOF || ch == kFieldEnd || ch == kEndOfFile) break;
        dosputc(ch);
        if (kbhit()) {
            dosdropsequence();
            break;
        }
    }
    // The key that stopped it and any typed ahead are thrown away.
    while (kbhit())
        getch();

    NormalText();
    return 1;
}

} // namespace program
