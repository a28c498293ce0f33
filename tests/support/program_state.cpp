// The program's load values, for running it more than once in one process.
#include "tests/support/script_host.h"

#include "art/art.h"
#include "article/article.h"
#include "article/datafile.h"
#include "menu/menu.h"
#include "mouse/PMOUSE.h"
#include "pc/mouse_driver.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "shell/PMAIN.h"

#include <cstring>

void ResetProgramState() {
    CENTERX = 40, CENTERY = 37, TBLOCY = 24;
    TBNormF = 3, TBHighF = 11, TBNormB = 0, TBHighB = 0;
    SELNorm = 8, SELHighF = 11, SELHighB = 7;
    currentmenu = 1, currentselect = 1, done = 0;
    x1 = y1 = x2 = y2 = 0;
    if (dfp) std::fclose(dfp);
    dfp = nullptr;
    article = 1;
    currentline = 1;
    lastline = 0;
    percent = 0;
    std::memset(Buffer, 0, sizeof Buffer);
    std::memset(Title, 0, sizeof Title);
    std::memset(Author, 0, sizeof Author);
    pic = 1;
    Mouse = 0;
    reg = REGPACK{};
    mouse::PowerOn();
    for (auto& row : Action)
        for (Handler& slot : row)
            slot = nullptr;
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
