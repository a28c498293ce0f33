// Any byte stream through standard output and the ANSI driver, in both text
// modes: the cursor stays on the screen and nothing is written outside video
// memory.
#include "console/console.h"
#include "pc/machine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::Reset();
    if (size > 0 && (data[0] & 1)) textmode(C4350);
    for (size_t i = 0; i < size; ++i)
        pc::StdoutByte(data[i]);
    const pc::Console& c = pc::machine.con;
    if (c.curX < 1 || c.curX > 80 || c.curY < 1 || c.curY > c.rows) std::abort();
    return 0;
}
