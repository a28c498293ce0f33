// Drawing the menu screen: the backdrop, the toolbar on row TBLOCY, and the
// menu box of the open menu, which zooms open from the centre cell before
// its frame and entries are drawn.
//
// Every operation hides the pointer before it writes and shows it again
// after; the driver counts hides, so the calls stay in pairs.
#include "program/menu/menu.h"

#include "program/menu/tables.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/screen/screens.h"
#include "program/shell/PMAIN.h"

#include <cstring>

namespace program {

Handler Action[kMenus][kMenuSlots];

namespace {

// The frame is made of half blocks, so the edges are half a cell thick.
constexpr char kLeftHalf = char(221);
constexpr char kRightHalf = char(222);
constexpr char kLowerHalf = char(220);
constexpr char kUpperHalf = char(223);

constexpr int kPopUpStepMs = 8;
constexpr int kAfterEraseMs = 150;

int StrLen(const char* s) {
    return int(std::strlen(s));
}

void WholeScreen() {
    window(1, 1, 80, 50);
}

// The box of the open menu: half its longest label and two cells to each
// side of CENTERX, its entries two rows apart around CENTERY.
void SizeBox() {
    int longest = 0;
    for (int i = 0; i < NumSelect[currentmenu - 1]; ++i)
        if (StrLen(SELStrings[currentmenu - 1][i]) > longest)
            longest = StrLen(SELStrings[currentmenu - 1][i]);
    int length = longest / 2;
    int height = NumSelect[currentmenu - 1] - 1;
    x1 = CENTERX - length - 2;
    x2 = CENTERX + length + 2;
    y1 = CENTERY - height - 2;
    y2 = CENTERY + height + 2;
}

// The frame, drawn in a window one row taller than the box: writing the
// bottom-right corner moves the cursor onto the spare row instead of
// scrolling the box up. The corners belong to the top and bottom rows.
void DrawFrame() {
    window(x1, y1, x2, y2 + 1);
    for (int i = 2; i <= y2 - y1; ++i) {
        textcolor(kMenuLightEdge);
        gotoxy(1, i);
        cprintf("%c", kLeftHalf);
        textcolor(kMenuDarkEdge);
        gotoxy(x2 - x1 + 1, i);
        cprintf("%c", kRightHalf);
    }
    textbackground(BLACK);
    for (int i = 1; i <= x2 - x1 + 1; ++i) {
        textcolor(kMenuLightEdge);
        gotoxy(i, 1);
        cprintf("%c", kLowerHalf);
        textcolor(kMenuDarkEdge);
        gotoxy(i, y2 - y1 + 1);
        cprintf("%c", kUpperHalf);
    }
}

} // namespace

void DrawMainMenu() {
    HideMouse();
    clrscr();
    Menu1();
    ShowMouse();
    DrawToolBar();
    DrawMenu();
}

void DrawToolBar() {
    HideMouse();
    for (int i = 1; i <= kMenus; ++i) {
        gotoxy(TBLOCX[i - 1], TBLOCY);
        if (i == currentmenu) {
            textcolor(TBHighF);
            textbackground(TBHighB);
        } else {
            textcolor(TBNormF);
            textbackground(TBNormB);
        }
        cprintf("%s", TBStrings[i - 1]);
    }
    NormalText();
    ShowMouse();
}

void DrawMenu() {
    SizeBox();
    PopUp();
    HideMouse();
    window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    textbackground(kMenuPanel);
    clrscr();
    DrawFrame();
    WholeScreen();
    ShowMouse();
    DrawMenuSelects();
}

// Grows a grey rectangle from the centre cell, one cell a side per frame,
// until it is within a cell of the box's inside on every side. a1, a2, b1
// and b2 are the columns and rows just outside the rectangle. Each frame is
// on the screen for the pause after it.
void PopUp() {
    int a1 = CENTERX - 1, a2 = CENTERX + 1;
    int b1 = CENTERY - 1, b2 = CENTERY + 1;
    textbackground(kMenuPanel);
    HideMouse();
    do {
        window(a1 + 1, b1 + 1, a2 - 1, b2 - 1);
        clrscr();
        if (a1 > x1 + 1) --a1;
        if (b1 > y1 + 1) --b1;
        if (a2 < x2 - 1) ++a2;
        if (b2 < y2 - 1) ++b2;
        delay(kPopUpStepMs);
    } while (!(a1 <= x1 + 1 && b1 <= y1 + 1 && a2 >= x2 - 1 && b2 >= y2 - 1));
    ShowMouse();
}

// Redraws every label of the open menu, so moving the highlight needs no
// erasing. The colours of the last entry stay set.
void DrawMenuSelects() {
    HideMouse();
    int y = y1 + 2;
    for (int i = 1; i <= NumSelect[currentmenu - 1]; ++i) {
        const char* label = SELStrings[currentmenu - 1][i - 1];
        int length = StrLen(label) / 2;
        if (i == currentselect) {
            textcolor(SELHighF);
            textbackground(SELHighB);
        } else {
            textcolor(SELNorm);
            textbackground(kMenuPanel);
        }
        gotoxy(CENTERX - length, y);
        cprintf("%s", label);
        y += 2;
    }
    ShowMouse();
}

// Blacks out the whole old box, frame included; the backdrop leaves the
// lower half of the screen blank, so nothing of it is lost.
void EraseMenu() {
    HideMouse();
    NormalText();
    window(x1, y1, x2, y2);
    clrscr();
    WholeScreen();
    ShowMouse();
    delay(kAfterEraseMs);
}

} // namespace program
