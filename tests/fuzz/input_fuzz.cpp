// Any bytes from the terminal, split anywhere and spread over time, through
// the kit's tokenizer and both readers on top of it: only well-formed
// tokens, key and mouse events come out, and once the waits have run out
// nothing is left waiting.
#include "host/terminal/input_decoder.h"
#include "term/input_tokenizer.h"
#include "viewer/input.h"

#include <cstdlib>

namespace {

void CheckTokens(const uint8_t* data, size_t size, size_t cut, uint64_t later) {
    term::InputTokenizer tok;
    std::vector<term::Token> tokens;
    tok.Feed(data, cut, 0, tokens);
    tok.Feed(data + cut, size - cut, later, tokens);
    tok.Timeout(later + term::InputTokenizer::kSequenceTimeoutMs, tokens);
    if (tok.Pending()) std::abort();
    for (const term::Token& t : tokens) {
        if (t.kind == term::Token::Kind::Char && t.code > 0x10FFFF) std::abort();
        if (t.params.size() + t.intermediates.size() > term::InputTokenizer::kMaxSequence)
            std::abort();
        if (t.body.size() > term::InputTokenizer::kMaxString) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    uint64_t gap = size > 1 ? data[1] % 64 : 0;
    CheckTokens(data, size, cut, gap * 20);

    InputDecoder d;
    // A screen of 80x50 at (3, 2) on a larger terminal, so that some reports
    // fall outside it.
    d.SetScreen(3, 2, 50);
    std::vector<InputEvent> events;
    d.Feed(data, cut, 0, events);
    d.Feed(data + cut, size - cut, gap * 20, events);
    d.Timeout(gap * 20 + InputDecoder::kSequenceTimeoutMs, events);
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::MouseReport &&
            (e.col < 0 || e.col > 79 || e.row < 0 || e.row > 49 || e.buttons & ~7))
            std::abort();
        if (e.kind == InputEvent::Kind::Key && e.extended && e.code != 0) std::abort();
    }
    if (d.Pending()) std::abort();
    if (d.TakeReplies().size() > InputDecoder::kMaxReplies) std::abort();

    viewer::InputScanner s;
    s.Feed(reinterpret_cast<const char*>(data), cut, 0);
    s.Feed(reinterpret_cast<const char*>(data) + cut, size - cut, gap * 20);
    s.Timeout(gap * 20 + term::InputTokenizer::kSequenceTimeoutMs);
    if (s.Midway()) std::abort();
    return 0;
}
