// Menu mode as the program enters it, on the installed host, for the tests
// and the benchmarks that start from the menu screen.
#pragma once

#include "program/menu/menu.h"
#include "program/shell/PMAIN.h"

inline void EnterMenuScreen() {
    program::MenuLoop loop;
    program::EnterMenuMode(loop);
}
