// The program's start-up values and the PC's power-on state, for running it
// more than once in one process.
#include "tests/support/script_host.h"

#include "program/article/datafile.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"

#include <cstdio>

using namespace program;

void ResetProgramState() {
    if (dfp) std::fclose(dfp);
    InitGlobals();
    pc::mouse::PowerOn();
    // Reports a run left unread (one without a mouse driver reads none) are
    // not the next run's.
    pc::machine.mouse.clear();
}

int RunProgram(ScriptHost& host) {
    ResetProgramState();
    pc::Reset();
    pc::SetHost(&host);
    int status = -1;
    try {
        status = ProgramMain();
        pc::Finish();
    } catch (const ScriptEnd&) {
        status = -1;
    }
    pc::SetHost(nullptr);
    return status;
}
