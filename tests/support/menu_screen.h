// Menu mode as main sets it up, on the installed host: the menu screen's
// settings and handlers, the mouse driver with the menu screen's pointer
// range and start, 80x50, the menu screen drawn. For the tests and the
// benchmarks that start from the menu screen.
#pragma once

#include "menu/menu.h"
#include "mouse/PMOUSE.h"
#include "shell/PMAIN.h"

inline void EnterMenuScreen() {
    GoMenu1();
    InitVars();
    Mouse = InitMouse();
    HighRes();
    SetMouseMinMaxY(kMenuMouseMinY, kMenuMouseMaxY);
    SetMousePosition(8, 16);
    ShowMouse();
    DrawMainMenu();
}
