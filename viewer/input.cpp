#include "viewer/input.h"

#include "term/replies.h"

namespace viewer {

using ::term::Token;

void InputScanner::Feed(const char* data, size_t size, uint64_t nowMs) {
    tokens_.Feed(reinterpret_cast<const uint8_t*>(data), size, nowMs, pending_);
    Take();
}

void InputScanner::Timeout(uint64_t nowMs) {
    tokens_.Timeout(nowMs, pending_);
    Take();
}

// A mouse report's button field: 0-2 a button, 3 a release (X10), +32 a
// move, +64 the wheel. Only a press of a button ends the picture.
void InputScanner::Press(int b, bool release) {
    if (release || (b & 3) == 3) {
        if ((b & 96) == 0) pressed_ = false;
    } else if ((b & 96) == 0) {
        ended_ = pressed_ = true;
    }
}

void InputScanner::Take() {
    for (const Token& t : pending_) {
        switch (t.kind) {
        case Token::Kind::Char:
        case Token::Kind::Esc:
        case Token::Kind::Unfinished:
            ended_ = true;
            break;
        case Token::Kind::String:
            break; // a terminal's answer
        case Token::Kind::X10Mouse:
            Press(uint8_t(t.body[0]) - 32, false);
            break;
        case Token::Kind::Csi:
        case Token::Kind::Ss3:
            if (t.marker == '<' && (t.final == 'M' || t.final == 'm')) {
                Press(::term::Number(t.params, 0, 0), t.final == 'm');
            } else if (::term::IsReply(t)) {
                // An answer that came late.
            } else if (::term::Sub(t.params, 1, 1) == 3) {
                // A key's release (kitty's event types).
            } else {
                ended_ = true;
            }
            break;
        }
    }
    pending_.clear();
}

} // namespace viewer
