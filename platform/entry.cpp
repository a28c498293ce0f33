// mrv: the reader on the real terminal.
#include "platform/terminal_host.h"
#include "screen/machine.h"
#include "screen/sync.h"
#include "shell/PMAIN.h"

#include <cstdio>

int main() {
    TerminalHost host;
    if (!host.Start()) {
        std::fprintf(stderr, "mrv: needs a terminal on standard input and output\n");
        return 1;
    }
    pc::Reset();
    // The pc layer is handed a pointer to this local, so ProgramMain and Finish must both run
    // before main returns.
    pc::SetHost(&host);
    int status = ProgramMain();
    pc::Finish();
    return status;
}
