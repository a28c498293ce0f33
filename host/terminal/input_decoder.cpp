#include "host/terminal/input_decoder.h"

#include "term/cp437.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

// DOS scan codes of the extended keys.
enum Scan : uint8_t {
    kAltEsc = 1,
    kCtrl2 = 3, // Ctrl+2, Ctrl+@: what DOS gives for the NUL a terminal sends
    kAltBackspace = 14,
    kShiftTab = 15,
    kAltEnter = 28,
    kF1 = 59,
    kHome = 71,
    kUp = 72,
    kPgUp = 73,
    kLeft = 75,
    kRight = 77,
    kEnd = 79,
    kDown = 80,
    kPgDn = 81,
    kIns = 82,
    kDel = 83,
    kF11 = 133,
    kF12 = 134,
    kAltTab = 165,
};

constexpr auto Key = InputEvent::Key;
constexpr auto Extended = InputEvent::Extended;

// A control code as a key. 0 alone would begin an extended key and make the
// key typed next its scan code, so NUL is the PC's whole Ctrl+2.
InputEvent Control(uint8_t code) {
    return code == 0 ? Extended(kCtrl2) : Key(code);
}

// Alt with a key of the typewriter block: the scan code the enhanced PC
// keyboard's BIOS gives for it, 0 where it gives none (Alt+Space is only a
// space, and so nothing here). A shifted character is its key's.
uint8_t AltScan(uint8_t c) {
    static const char* rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char* shifted[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t first[] = {0x10, 0x1E, 0x2B};
    for (int r = 0; r < 3; ++r) {
        if (const char* p = std::strchr(rows[r], c); p && c)
            return uint8_t(first[r] + (p - rows[r]));
        if (const char* p = std::strchr(shifted[r], c); p && c)
            return uint8_t(first[r] + (p - shifted[r]));
    }
    // The digit row: Alt+1 is 120 up to Alt+0 at 129, then - and =.
    static const char digits[] = "1234567890-=";
    static const char digitsShifted[] = "!@#$%^&*()_+";
    if (const char* p = std::strchr(digits, c); p && c) return uint8_t(120 + (p - digits));
    if (const char* p = std::strchr(digitsShifted, c); p && c)
        return uint8_t(120 + (p - digitsShifted));
    switch (c) {
    case '\r':
        return kAltEnter;
    case 0x7F:
    case 0x08:
        return kAltBackspace;
    case '\t':
        return kAltTab;
    default:
        return 0;
    }
}

// The keys of "ESC [ n ~": VT220 editing keys and function keys.
uint8_t TildeKey(int n) {
    switch (n) {
    case 1:
    case 7:
        return kHome;
    case 2:
        return kIns;
    case 3:
        return kDel;
    case 4:
    case 8:
        return kEnd;
    case 5:
        return kPgUp;
    case 6:
        return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return uint8_t(kF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return uint8_t(kF1 + 5 + n - 17);
    case 23:
        return kF11;
    case 24:
        return kF12;
    default:
        return 0;
    }
}

// Final bytes shared by CSI and SS3: cursor keys, Home/End, F1-F4.
uint8_t FinalKey(uint8_t f) {
    switch (f) {
    case 'A':
        return kUp;
    case 'B':
        return kDown;
    case 'C':
        return kRight;
    case 'D':
        return kLeft;
    case 'H':
        return kHome;
    case 'F':
        return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return uint8_t(kF1 + f - 'P');
    default:
        return 0;
    }
}

// The code page 437 byte of a character given as UTF-8, 0 where the code
// page has none above ASCII.
uint8_t Cp437Of(const std::string& utf8) {
    for (int c = 0x80; c < 256; ++c)
        if (utf8 == cp437::kUtf8[c]) return uint8_t(c);
    return 0;
}

bool IsStringIntro(uint8_t b) {
    // OSC, DCS, APC, PM, SOS.
    return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

} // namespace

uint64_t InputDecoder::DeadlineMs() const {
    switch (state_) {
    case State::Ground:
        return 0;
    case State::Esc:
    case State::StringIntro:
        return since_ + uint64_t(escTimeoutMs_);
    default:
        return since_ + uint64_t(kSequenceTimeoutMs);
    }
}

void InputDecoder::Timeout(uint64_t nowMs, std::vector<InputEvent>& out) {
    if (state_ == State::Ground || nowMs < DeadlineMs()) return;
    if (state_ == State::Esc) out.push_back(Key(kEsc));
    if (state_ == State::StringIntro) {
        // "ESC P" typed, not a terminal's string: Alt+Shift+P.
        if (uint8_t scan = AltScan(intro_)) out.push_back(Extended(scan));
    }
    // A sequence that never completed is dropped: its bytes were never keys.
    state_ = State::Ground;
}

void InputDecoder::Feed(const uint8_t* data, size_t n, uint64_t nowMs,
                        std::vector<InputEvent>& out) {
    // What waited too long is settled before new bytes are looked at.
    Timeout(nowMs, out);
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = data[i];
        switch (state_) {
        case State::Ground:
            if (b == kEsc) {
                state_ = State::Esc;
                since_ = nowMs;
            } else {
                Plain(b, out);
            }
            break;
        case State::Esc:
            EscByte(b, nowMs, out);
            break;
        case State::StringIntro:
            // Something came right after "ESC P": a string after all.
            state_ = State::String;
            params_.clear();
            since_ = nowMs;
            StringByte(b, nowMs, out);
            break;
        case State::Csi:
            CsiByte(b, nowMs, out);
            break;
        case State::String:
        case State::StringEsc:
            StringByte(b, nowMs, out);
            break;
        case State::X10:
            if (--x10Left_ == 0) state_ = State::Ground;
            break;
        }
    }
}

// The byte after an ESC that had not yet timed out.
void InputDecoder::EscByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out) {
    if (b == '[' || b == 'O') {
        state_ = State::Csi;
        intro_ = b;
        params_.clear();
        overlong_ = false;
        since_ = nowMs;
        return;
    }
    if (IsStringIntro(b)) {
        state_ = State::StringIntro;
        intro_ = b;
        since_ = nowMs;
        return;
    }
    if (b == kEsc) {
        // ESC ESC: the first is Esc, the second starts afresh.
        out.push_back(Key(kEsc));
        since_ = nowMs;
        return;
    }
    state_ = State::Ground;
    if (b >= 0x80) {
        // Alt with a character outside ASCII: no DOS key has it.
        dropText_ = true;
        Plain(b, out);
        return;
    }
    if (uint8_t scan = AltScan(b)) out.push_back(Extended(scan));
}

// CSI and SS3: parameters 0x30-0x3F, intermediates 0x20-0x2F, then a final
// byte 0x40-0x7E.
void InputDecoder::CsiByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out) {
    if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < kMaxSequence)
            params_ += char(b);
        else
            overlong_ = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        final_ = b;
        if (!overlong_) Dispatch(out);
        return;
    }
    // Not a well-formed sequence: dropped, and the byte taken as it comes.
    state_ = State::Ground;
    if (b == kEsc) {
        state_ = State::Esc;
        since_ = nowMs;
    } else if (b != kCan && b != kSub) {
        Plain(b, out);
    }
}

// Inside OSC, DCS, APC, PM or SOS, up to BEL or ST ("ESC \"); CAN and SUB
// cancel it, and an ESC with anything else after it ends it and starts
// what follows.
void InputDecoder::StringByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out) {
    if (state_ == State::StringEsc) {
        bool ended = b == '\\';
        if (intro_ == 'P' && ended) Keep(Reply::Kind::Dcs, params_);
        state_ = State::Ground;
        if (!ended) {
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
        if (b == kBel && intro_ == 'P') Keep(Reply::Kind::Dcs, params_);
        state_ = State::Ground;
        return;
    }
    if (params_.size() < kMaxReply) params_ += char(b);
}

void InputDecoder::Keep(Reply::Kind kind, const std::string& body) {
    // A terminal answers a few questions once; more is noise, not kept.
    if (replies_.size() < 16) replies_.push_back(Reply{kind, body});
}

void InputDecoder::Dispatch(std::vector<InputEvent>& out) {
    const std::string& p = params_;
    if (intro_ == '[' && !p.empty() && p[0] == '<' && (final_ == 'M' || final_ == 'm')) {
        Mouse(final_ == 'M', out);
        return;
    }
    if (intro_ == '[' && p.empty() && final_ == 'M') {
        // X10 mouse report: three more bytes, which we do not ask for.
        state_ = State::X10;
        x10Left_ = 3;
        return;
    }
    if (intro_ == '[' && !p.empty() && p[0] == '?') {
        // Replies: device attributes "CSI ? ... c", kitty keyboard flags
        // "CSI ? flags u".
        if (final_ == 'c') Keep(Reply::Kind::DeviceAttributes, p);
        if (final_ == 'u') Keep(Reply::Kind::KittyKeyboard, p);
        return;
    }
    if (intro_ == '[' && final_ == 'u') {
        KittyKey(out);
        return;
    }
    uint8_t scan = 0;
    if (final_ == '~')
        scan = intro_ == '[' ? TildeKey(std::atoi(p.c_str())) : 0;
    else if (intro_ == '[' && final_ == 'Z')
        scan = kShiftTab;
    else if (final_ >= 'P' && final_ <= 'S' && !p.empty() && std::atoi(p.c_str()) != 1) {
        // "ESC [ row ; col R" is a cursor position report, not F3
        if (intro_ == '[' && final_ == 'R') Keep(Reply::Kind::CursorPosition, p);
        scan = 0;
    }
    else
        scan = FinalKey(final_);
    // Modifiers (";2" and so on) are dropped: Shift+Up is Up. Replies to
    // queries, focus reports and unknown keys are swallowed.
    if (scan) out.push_back(Extended(scan));
}

// The kitty keyboard protocol with its "disambiguate" flag:
// "CSI code[:alternates] [; modifiers[:event] [; text]] u", the modifiers
// one more than a bit set (1 Shift, 2 Alt, 4 Ctrl, 8 Super, ... 64 Caps
// Lock, 128 Num Lock). Esc and every key with Alt or Ctrl come this way.
void InputDecoder::KittyKey(std::vector<InputEvent>& out) {
    long code = 0, mods = 1, event = 1;
    const char* s = params_.c_str();
    char* end = nullptr;
    code = std::strtol(s, &end, 10);
    while (*end == ':') // alternate keys: not needed
        std::strtol(end + 1, &end, 10);
    if (*end == ';') {
        mods = std::strtol(end + 1, &end, 10);
        if (*end == ':') event = std::strtol(end + 1, &end, 10);
    }
    if (event == 3) return; // a release
    if (mods < 1 || mods > 256) mods = 1;
    int bits = int(mods - 1) & 0x3F; // without the lock keys
    bool alt = bits & 2, ctrl = bits & 4;
    if (code == 27) {
        out.push_back(alt ? Extended(kAltEsc) : Key(kEsc));
        return;
    }
    if (code == 13 || code == 9 || code == 127 || code == 8) {
        if (alt) {
            out.push_back(Extended(AltScan(uint8_t(code))));
        } else if (code == 9 && (bits & 1)) {
            out.push_back(Extended(kShiftTab));
        } else if (code == 13 && ctrl) {
            out.push_back(Key('\n')); // Ctrl+Enter is a line feed
        } else {
            out.push_back(Key(code == 127 ? 8 : uint8_t(code)));
        }
        return;
    }
    if (code >= 32 && code < 127) {
        uint8_t c = uint8_t(code);
        if (alt) {
            if (uint8_t scan = AltScan(c)) out.push_back(Extended(scan));
        } else if (ctrl) {
            // Ctrl with a letter or one of @ [ \ ] ^ _ is a control code.
            uint8_t up = c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
            if (up >= '@' && up <= '_') out.push_back(Control(uint8_t(up & 0x1F)));
        } else {
            out.push_back(Key((bits & 1) && c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c));
        }
        return;
    }
    // Other characters by their code point, where code page 437 has them;
    // the protocol's own function keys (57344 and up) are not DOS keys.
    if (code >= 128 && code < 57344 && !alt && !ctrl) {
        char utf8[4];
        int n = 0;
        if (code < 0x800) {
            utf8[n++] = char(0xC0 | (code >> 6));
        } else {
            utf8[n++] = char(0xE0 | (code >> 12));
            utf8[n++] = char(0x80 | ((code >> 6) & 0x3F));
        }
        utf8[n++] = char(0x80 | (code & 0x3F));
        if (uint8_t c = Cp437Of(std::string(utf8, size_t(n)))) out.push_back(Key(c));
    }
}

// SGR mouse report "ESC [ < b ; col ; row M|m": b holds the button in its
// low two bits (0 left, 1 middle, 2 right, 3 none), 32 for motion, 64 for
// the wheel; M is a press or a move, m a release.
void InputDecoder::Mouse(bool press, std::vector<InputEvent>& out) {
    int b = 0, col = 0, row = 0;
    if (std::sscanf(params_.c_str() + 1, "%d;%d;%d", &b, &col, &row) != 3) return;
    if (col < 1 || row < 1) return;
    static const int kDosBit[3] = {1, 4, 2}; // left, middle, right
    int button = b & 3;
    bool motion = b & 32, wheel = b & 64, extra = b & 128;
    if (extra || wheel) {
        // The wheel and buttons 8-11 move nothing and press nothing.
    } else if (motion) {
        // A move says which button is held (3: none), which also mends a
        // release that never arrived, say while another program had the
        // terminal.
        if (button == 3)
            buttons_ = 0;
        else
            buttons_ |= kDosBit[button];
    } else if (button < 3) {
        if (press)
            buttons_ |= kDosBit[button];
        else
            buttons_ &= ~kDosBit[button];
    }
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    e.col = col - 1;
    e.row = row - 1;
    e.buttons = buttons_;
    out.push_back(e);
}

// A byte outside any sequence: ASCII as it stands, Backspace as DOS's 8,
// UTF-8 text as its code page 437 byte where it has one.
void InputDecoder::Plain(uint8_t b, std::vector<InputEvent>& out) {
    if (utf8Need_ > 0) {
        if ((b & 0xC0) == 0x80) {
            utf8_ += char(b);
            if (--utf8Need_ == 0) {
                if (uint8_t c = dropText_ ? 0 : Cp437Of(utf8_)) out.push_back(Key(c));
                utf8_.clear();
                dropText_ = false;
            }
            return;
        }
        utf8_.clear();
        utf8Need_ = 0;
        dropText_ = false;
    }
    if (b >= 0xC0 && b < 0xF8) {
        utf8_ = char(b);
        utf8Need_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        return;
    }
    dropText_ = false;
    if (b >= 0x80) return;
    if (b == 0x7F) b = 8;
    out.push_back(Control(b));
}
