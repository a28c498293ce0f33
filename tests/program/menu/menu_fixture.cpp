/*
 * Stands up the real menu screen on scripted time, swaps its handlers for a recorder and drives
 * the menu loop.
 */
#include "tests/program/menu/menu_fixture.h"
#include "tests/support/menu_screen.h"

#include "program/mouse/PMOUSE.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"

using namespace program;

Runs handlerRuns;

namespace {

void Recorded() {
    handlerRuns.emplace_back(currentmenu, currentselect);
    DrawMainMenu();
}

} // namespace

void MenuScreen::SetUp() {
    ProgramTest::SetUp();
    host.idleLimitMs = 1000;
    handlerRuns.clear();

    EnterMenuScreen();
    // Empty slots stay null, so choosing one records nothing.
    for (auto& row : Action)
        for (Handler& slot : row)
            if (slot) slot = Recorded;
    GetTextMouseStatus(&loop.mx, &loop.my, &loop.button);
    loop.oldmx = loop.mx;
    loop.oldmy = loop.my;
    // Read after the drawing, so that At() leaves its time out.
    start = host.now;
}

void MenuScreen::RunPasses() {
    try {
        // If the script runs out first, done stays 0 and a later call can go on.
        while (!done)
            MenuPass(loop);
    } catch (const ScriptEnd&) {
    }
}

void MenuScreen::MouseAt(int col, int row, int buttons, uint64_t ms) {
    // The host counts from 0: (40, 36) becomes (39, 35).
    host.Mouse(col - 1, row - 1, buttons, At(ms));
}

Shot MenuScreen::Screen() {
    return TakeShot(pc::CurrentFrame(), 0);
}
