// mrv in the browser: the reader on the web host.
#include "platform/web/web_host.h"
#include "screen/machine.h"
#include "screen/sync.h"
#include "shell/PMAIN.h"

int main() {
    static WebHost host;
    pc::Reset();
    pc::SetHost(&host);
    int status = ProgramMain();
    pc::Finish();
    return status;
}
