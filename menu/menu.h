// The menu screen: the Action table of entry handlers, drawing, and one pass
// of the menu loop.
#pragma once

#include "menu/tables.h"

namespace program {

typedef void (*Handler)();

// Slot [m - 1][k - 1] belongs to entry k of menu m; empty slots are null.
extern Handler Action[kMenus][kMenuSlots];

void DrawMainMenu();
void DrawToolBar();
void DrawMenu();
void PopUp();
void DrawMenuSelects();
void EraseMenu();

// The locals of main that the menu loop's pass works on; they keep their
// values from one pass to the next.
struct MenuLoop {
    char ch = 0;
    int mx = 0, my = 0, button = 0;
    int oldmx = 0, oldmy = 0, move = 0;
    int i = 0, y = 0;
};

// One pass: polls the mouse once and the keyboard once, never waits.
void MenuPass(MenuLoop& loop);

} // namespace program
