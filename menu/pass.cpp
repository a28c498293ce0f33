// One pass of the menu loop.
#include "menu/menu.h"

#include "mouse/PMOUSE.h"
#include "screen/console.h"
#include "shell/PMAIN.h"

namespace {
constexpr char kEsc = 27;
constexpr char kNoKey = '*';
} // namespace

void MenuPass(MenuLoop& l) {
    GetTextMouseStatus(&l.mx, &l.my, &l.button);
    if (l.mx != l.oldmx || l.my != l.oldmy || l.button != 0) {
        l.oldmx = l.mx;
        l.oldmy = l.my;
        l.move = 1;
    } else {
        l.move = 0;
    }

    l.ch = kbhit() ? char(getch()) : kNoKey;
    if (l.ch == kEsc) {
        done = 1;
    } else if (l.ch == 0) {
        l.ch = char(getch()); // the second code of an extended key
    }
}
