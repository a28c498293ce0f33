// Drawing the menu screen. The toolbar and the menu box come with the menu
// tables; until then the screen is the backdrop alone.
#include "menu/menu.h"

#include "mouse/PMOUSE.h"
#include "screen/console.h"
#include "screen/screens.h"
#include "shell/PMAIN.h"

Handler Action[3][9];

void DrawMainMenu() {
    HideMouse();
    clrscr();
    Menu1();
    ShowMouse();
    DrawToolBar();
    DrawMenu();
}

void DrawToolBar() {}
void DrawMenu() {}
void PopUp() {}
void DrawMenuSelects() {}
void EraseMenu() {}
