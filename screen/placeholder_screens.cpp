// Stand-ins for the built-in screens until their pictures are drawn: the
// mode switch and the clear, and the question of the title screen.
#include "screen/screens.h"

#include "screen/console.h"

#include <cstring>

static void PutText(int x, int y, const char* text, uint8_t attr) {
    uint8_t* v = VideoMemory() + ((y - 1) * 80 + (x - 1)) * 2;
    for (; *text; ++text, v += 2) {
        v[0] = uint8_t(*text);
        v[1] = attr;
    }
}

void ShowOpen() {
    textmode(C80);
    clrscr();
    PutText(36, 10, "M O R V A N E", 0x0D);
    PutText(9, 23, "Are you ready to get a major buzz?", 0x0F);
    PutText(45, 23, "(Y/N)", 0x07);
}

void ShowReader() {
    textmode(C80);
    clrscr();
}

void Menu1() {
    textmode(C4350);
    clrscr();
    PutText(26, 25, "Press ESC to QUIT", 0x0D);
}
