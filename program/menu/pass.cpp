// One pass of the menu loop: the mouse first (its wheel, then where it is
// and its buttons), then the keyboard. A pass never waits, so the loop runs
// as fast as the polls let it.
#include "program/menu/menu.h"

#include "program/menu/tables.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/shell/PMAIN.h"
#include "program/shell/keys.h"

#include <cstring>

namespace program {

namespace {

// The handler of the selected entry; an empty slot does nothing.
void RunSelected() {
    Handler h = Action[currentmenu - 1][currentselect - 1];
    if (h) h();
}

// The new menu opens with its first entry selected and its animation.
void SwitchTo(int m) {
    currentmenu = m;
    currentselect = 1;
    EraseMenu();
    DrawToolBar();
    DrawMenu();
}

bool InBox(const MenuLoop& l) {
    return l.mx >= x1 && l.mx <= x2 && l.my >= y1 && l.my <= y2;
}

// A button held on the title of a menu that is not open opens it.
void ToolBarHit(MenuLoop& l) {
    if (l.my != TBLOCY) return;
    for (l.i = 1; l.i <= kMenus; ++l.i) {
        int left = TBLOCX[l.i - 1];
        int right = left + int(std::strlen(TBStrings[l.i - 1])) - 1;
        if (l.i != currentmenu && l.mx >= left && l.mx <= right) {
            SwitchTo(l.i);
            return;
        }
    }
}

// The entry whose row the pointer stands on, at any column of the box,
// becomes the selected one.
void SelectUnderPointer(MenuLoop& l) {
    l.y = y1 + 2;
    for (l.i = 1; l.i <= NumSelect[currentmenu - 1]; ++l.i, l.y += 2) {
        if (l.my == l.y && l.i != currentselect) {
            currentselect = l.i;
            DrawMenuSelects();
            return;
        }
    }
}

// With no button down, the highlight follows the pointer, but only when the
// pointer has moved: an arrow key's choice stays until the mouse is moved
// again.
void Hover(MenuLoop& l) {
    if (InBox(l) && l.move) SelectUnderPointer(l);
}

// A press in the box runs the entry it lands on; on the frame or an empty
// row, the selected one. So a click runs the entry under the pointer however
// the pass finds it: with the pointer's move in the same status read (a
// click that came while the menu was drawn: the erase, each frame of the
// zoom, the redraw after a handler), or on a row the arrows have moved the
// highlight away from; never the entry highlighted before.
void Press(MenuLoop& l) {
    if (!InBox(l)) return;
    SelectUnderPointer(l);
    RunSelected();
}

void ExtendedKey(char code) {
    int count = NumSelect[currentmenu - 1];
    switch (code) {
    case kLeft:
        SwitchTo(currentmenu > 1 ? currentmenu - 1 : kMenus);
        break;
    case kRight:
        SwitchTo(currentmenu < kMenus ? currentmenu + 1 : 1);
        break;
    case kUp:
        currentselect = currentselect > 1 ? currentselect - 1 : count;
        DrawMenuSelects();
        break;
    case kDown:
        currentselect = currentselect < count ? currentselect + 1 : 1;
        DrawMenuSelects();
        break;
    default:
        break;
    }
}

// The wheel moves the highlight as Up and Down do, a notch an entry.
void Wheel() {
    int notches = 0;
    GetMouseWheel(&notches);
    for (; notches < 0; ++notches)
        ExtendedKey(kUp);
    for (; notches > 0; --notches)
        ExtendedKey(kDown);
}

} // namespace

void MenuPass(MenuLoop& l) {
    Wheel();
    GetTextMouseStatus(&l.mx, &l.my, &l.button);
    if (l.mx != l.oldmx || l.my != l.oldmy || l.button != 0) {
        l.oldmx = l.mx;
        l.oldmy = l.my;
        l.move = 1;
    } else {
        l.move = 0;
    }

    // Every pass with a button down acts, not only the one it went down in:
    // a button held in the box runs the entry again each time its handler
    // returns.
    if (l.button != 0) {
        ToolBarHit(l);
        Press(l);
    } else {
        Hover(l);
    }

    l.ch = kbhit() ? char(getch()) : kNoKey;
    switch (l.ch) {
    case kEsc:
        done = 1;
        break;
    case kSpace:
    case kEnter:
        RunSelected();
        break;
    case 0:
        l.ch = char(getch()); // the second code of an extended key
        ExtendedKey(l.ch);
        break;
    default:
        break;
    }
}

} // namespace program
