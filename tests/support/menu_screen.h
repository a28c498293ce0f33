// Menu mode as the program enters it, on the installed host, for the tests
// and the benchmarks that start from the menu screen.
#pragma once

#include "menu/menu.h"
#include "shell/PMAIN.h"

inline void EnterMenuScreen() {
    program::MenuLoop loop;
    program::EnterMenuMode(loop);
}
