// The input tokenizer: the sequences as ECMA-48 and xterm's control
// sequences shape them, with the few forms terminals send that do not fit
// (rxvt's "ESC [ n $"); docs/INPUT.md has the table.
#include "term/input_tokenizer.h"

namespace term {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

Token EscToken() {
    Token t;
    t.kind = Token::Kind::Esc;
    return t;
}

bool IsStringIntro(uint8_t b) {
    // OSC, DCS, APC, PM, SOS.
    return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

} // namespace

uint64_t InputTokenizer::DeadlineMs() const {
    switch (state_) {
    case State::Ground:
        return 0;
    case State::Esc:
    case State::EscEsc:
    case State::StringIntro:
        return since_ + uint64_t(escTimeoutMs_);
    default:
        return since_ + uint64_t(kSequenceTimeoutMs);
    }
}

void InputTokenizer::Timeout(uint64_t nowMs, std::vector<Token>& out) {
    if (state_ == State::Ground || nowMs < DeadlineMs()) return;
    switch (state_) {
    case State::Esc:
        out.push_back(EscToken());
        break;
    case State::EscEsc:
        // Esc pressed twice: two keys, as a PC gives them.
        out.push_back(EscToken());
        out.push_back(EscToken());
        break;
    case State::StringIntro:
        // "ESC P" typed, not a terminal's string: Alt+Shift+P.
        out.push_back(Token::Character(uint8_t(seq_.intro), true));
        break;
    default: {
        Token t;
        t.kind = Token::Kind::Unfinished;
        t.intro = seq_.intro;
        out.push_back(t);
        break;
    }
    }
    state_ = State::Ground;
}

void InputTokenizer::Feed(const uint8_t* data, size_t n, uint64_t nowMs, std::vector<Token>& out) {
    // What waited too long is settled before new bytes are looked at.
    Timeout(nowMs, out);
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = data[i];
        switch (state_) {
        case State::Ground:
            if (b == kEsc) {
                utf8Need_ = 0;
                state_ = State::Esc;
                since_ = nowMs;
            } else {
                Text(b, false, out);
            }
            break;
        case State::Esc:
            EscByte(b, nowMs, out);
            break;
        case State::EscEsc:
            if (b == '[' || b == 'O') {
                BeginSequence(b, true, nowMs);
            } else {
                // The first ESC was Esc; the second begins afresh with
                // this byte after it (Alt with it, or a third Esc).
                out.push_back(EscToken());
                state_ = State::Esc;
                EscByte(b, nowMs, out);
            }
            break;
        case State::StringIntro:
            // Something came right after "ESC P": a string after all.
            state_ = State::String;
            since_ = nowMs;
            StringByte(b, nowMs, out);
            break;
        case State::Sequence:
            SequenceByte(b, nowMs, out);
            break;
        case State::String:
        case State::StringEsc:
            StringByte(b, nowMs, out);
            break;
        case State::X10:
            seq_.body += char(b);
            if (seq_.body.size() == 3) {
                state_ = State::Ground;
                out.push_back(seq_);
            }
            break;
        }
    }
}

// A byte outside any sequence: ASCII and control codes as they stand,
// UTF-8 put together into its code point. A broken or over-long form is
// dropped.
void InputTokenizer::Text(uint8_t b, bool alt, std::vector<Token>& out) {
    if (utf8Need_ > 0) {
        if ((b & 0xC0) == 0x80) {
            utf8_ = (utf8_ << 6) | (b & 0x3F);
            if (--utf8Need_ > 0) return;
            static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            if (utf8_ >= kLeast[utf8Len_] && utf8_ <= 0x10FFFF)
                out.push_back(Token::Character(utf8_, utf8Alt_));
            return;
        }
        utf8Need_ = 0;
    }
    if (b >= 0xC0 && b < 0xF8) {
        utf8Len_ = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        utf8Need_ = utf8Len_ - 1;
        utf8_ = b & (0x7F >> utf8Len_);
        utf8Alt_ = alt;
        return;
    }
    if (b >= 0x80) return;
    out.push_back(Token::Character(b, alt));
}

// The byte after an ESC that had not yet timed out.
void InputTokenizer::EscByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out) {
    if (b == '[' || b == 'O') {
        BeginSequence(b, false, nowMs);
        return;
    }
    if (IsStringIntro(b)) {
        state_ = State::StringIntro;
        seq_ = Token();
        seq_.kind = Token::Kind::String;
        seq_.intro = char(b);
        overlong_ = false;
        since_ = nowMs;
        return;
    }
    if (b == kEsc) {
        // ESC ESC: Esc twice (urxvt's Alt+Esc too, and tmux passes two Escs
        // pressed within its escape-time as one read), or rxvt's Alt with a
        // cursor key if "[" or "O" follows.
        state_ = State::EscEsc;
        since_ = nowMs;
        return;
    }
    state_ = State::Ground;
    Text(b, true, out);
}

void InputTokenizer::BeginSequence(uint8_t intro, bool alt, uint64_t nowMs) {
    state_ = State::Sequence;
    seq_ = Token();
    seq_.kind = intro == '[' ? Token::Kind::Csi : Token::Kind::Ss3;
    seq_.intro = char(intro);
    seq_.alt = alt;
    overlong_ = malformed_ = false;
    since_ = nowMs;
}

// CSI and SS3: a private marker 0x3C-0x3F first, parameters 0x30-0x3F,
// intermediates 0x20-0x2F, then a final byte 0x40-0x7E.
void InputTokenizer::SequenceByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out) {
    Token& s = seq_;
    if (s.params.size() + s.intermediates.size() >= kMaxSequence && b >= 0x20 && b <= 0x3F) {
        overlong_ = true;
        return;
    }
    if (b >= 0x30 && b <= 0x3F) {
        if (b >= 0x3C && s.kind == Token::Kind::Csi && !s.marker && s.params.empty() &&
            s.intermediates.empty())
            s.marker = char(b);
        else if (!s.intermediates.empty())
            malformed_ = true;
        else
            s.params += char(b);
        return;
    }
    if (b >= 0x20 && b <= 0x2F) {
        // rxvt's shifted editing keys, "ESC [ 7 $", end in '$'; a reply
        // with '$' before its final ("CSI ? 1049 ; 1 $ y") has a marker.
        if (b == '$' && s.kind == Token::Kind::Csi && !s.marker && s.intermediates.empty() &&
            !s.params.empty()) {
            s.final = char(b);
            state_ = State::Ground;
            EndSequence(out);
            return;
        }
        s.intermediates += char(b);
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        s.final = char(b);
        state_ = State::Ground;
        if (s.kind == Token::Kind::Csi && b == 'M' && !s.marker && s.params.empty() &&
            s.intermediates.empty()) {
            // X10 mouse report: three more bytes.
            s.kind = Token::Kind::X10Mouse;
            state_ = State::X10;
            return;
        }
        EndSequence(out);
        return;
    }
    // Not a well-formed sequence: dropped, and the byte taken as it comes.
    state_ = State::Ground;
    if (b == kEsc) {
        state_ = State::Esc;
        since_ = nowMs;
    } else if (b != kCan && b != kSub) {
        Text(b, false, out);
    }
}

void InputTokenizer::EndSequence(std::vector<Token>& out) {
    if (!overlong_ && !malformed_) out.push_back(seq_);
}

// Inside OSC, DCS, APC, PM or SOS, up to BEL or ST ("ESC \"); CAN and SUB
// cancel it, and an ESC with anything else after it cuts it (it is
// dropped) and starts what follows.
void InputTokenizer::StringByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out) {
    if (state_ == State::StringEsc) {
        state_ = State::Ground;
        if (b == '\\') {
            out.push_back(seq_);
        } else {
            state_ = State::Esc;
            since_ = nowMs;
            EscByte(b, nowMs, out);
        }
        return;
    }
    if (b == kEsc) {
        state_ = State::StringEsc;
        return;
    }
    if (b == kBel || b == kCan || b == kSub) {
        if (b == kBel) out.push_back(seq_);
        state_ = State::Ground;
        return;
    }
    if (seq_.body.size() < kMaxString) seq_.body += char(b);
}

namespace {

// The start of field `field` and of its sub-field `sub`, or npos.
size_t FieldStart(std::string_view p, size_t field, size_t sub) {
    size_t i = 0;
    for (size_t f = 0; f < field; ++f) {
        i = p.find(';', i);
        if (i == std::string_view::npos) return i;
        ++i;
    }
    for (size_t s = 0; s < sub; ++s) {
        size_t colon = p.find(':', i), semi = p.find(';', i);
        if (colon == std::string_view::npos || colon > semi) return std::string_view::npos;
        i = colon + 1;
    }
    return i;
}

} // namespace

int Sub(std::string_view p, size_t field, size_t sub, int missing) {
    size_t i = FieldStart(p, field, sub);
    if (i == std::string_view::npos || i >= p.size() || p[i] < '0' || p[i] > '9') return missing;
    long v = 0;
    for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i)
        if ((v = v * 10 + (p[i] - '0')) > 10000000) v = 10000000;
    return int(v);
}

int Number(std::string_view p, size_t field, int missing) {
    return Sub(p, field, 0, missing);
}

size_t FieldCount(std::string_view p) {
    size_t n = 1;
    for (char c : p)
        n += c == ';';
    return n;
}

bool NumericParams(std::string_view p) {
    for (char c : p)
        if ((c < '0' || c > '9') && c != ';' && c != ':') return false;
    return true;
}

} // namespace term
