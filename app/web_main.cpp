// mrv in the browser: the reader on the web host.
#include "host/web/web_host.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"

using namespace program;

int main() {
    static WebHost host;
    pc::Reset();
    pc::SetHost(&host);
    int status = ProgramMain();
    pc::Finish();
    return status;
}
