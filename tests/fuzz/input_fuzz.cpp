// Any bytes from the terminal, split anywhere and spread over time: only
// well-formed key and mouse events come out, and once the waits have run
// out nothing is left waiting.
#include "host/terminal/input_decoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputDecoder d;
    std::vector<InputEvent> events;
    size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    uint64_t gap = size > 1 ? data[1] % 64 : 0;
    d.Feed(data, cut, 0, events);
    d.Feed(data + cut, size - cut, gap * 20, events);
    d.Timeout(gap * 20 + InputDecoder::kSequenceTimeoutMs, events);
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::MouseReport && (e.col < 0 || e.row < 0 || e.buttons & ~7))
            std::abort();
        if (e.kind == InputEvent::Kind::Key && e.extended && e.code != 0) std::abort();
    }
    if (d.Pending()) std::abort();
    if (d.TakeReplies().size() > 16) std::abort();
    return 0;
}
