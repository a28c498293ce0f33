// The reader's keys and mouse from the tokens; docs/INPUT.md has the table.
#include "host/terminal/input_decoder.h"

#include "pc/keyboard.h"
#include "term/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

namespace kb = keyboard;
using term::Token;

constexpr uint8_t kEsc = 0x1B;

constexpr auto Key = InputEvent::Key;
constexpr auto Extended = InputEvent::Extended;

// A control code as a key. 0 alone would begin an extended key and make the
// key typed next its scan code, so NUL is the PC's whole Ctrl+2.
InputEvent Control(uint8_t code) {
    return code == 0 ? Extended(kb::kCtrl2) : Key(code);
}

// Alt with a key of the typewriter block: the scan code the enhanced PC
// keyboard's BIOS gives for it, 0 where it gives none (Alt+Space is only a
// space, and so nothing here). A shifted character is its key's. Indexed by
// the ASCII character.
struct AltRow {
    const char* keys;
    const char* shifted;
    uint8_t first; // the scan code of the row's first key
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop[]", "QWERTYUIOP{}", kb::kAltQ},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", kb::kAltA},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", kb::kAltBackslash},
    {"1234567890-=", "!@#$%^&*()_+", kb::kAlt1},
};
constexpr std::array<uint8_t, 128> kAltScan = [] {
    std::array<uint8_t, 128> scan{};
    for (const AltRow& row : kAltRows)
        for (int i = 0; row.keys[i]; ++i) {
            scan[uint8_t(row.keys[i])] = uint8_t(row.first + i);
            scan[uint8_t(row.shifted[i])] = uint8_t(row.first + i);
        }
    scan['\r'] = kb::kAltEnter;
    scan[0x7F] = scan[0x08] = kb::kAltBackspace;
    scan['\t'] = kb::kAltTab;
    return scan;
}();

uint8_t AltScan(uint8_t c) {
    return c < kAltScan.size() ? kAltScan[c] : 0;
}

// The keys of "ESC [ n ~" (VT220 editing keys and function keys), and of
// rxvt's "ESC [ n $", "^", "@" (the same keys with Shift, Ctrl, both),
// indexed by n.
constexpr std::array<uint8_t, 25> kTildeKeys = [] {
    std::array<uint8_t, 25> scan{};
    scan[1] = scan[7] = kb::kHome;
    scan[2] = kb::kIns;
    scan[3] = kb::kDel;
    scan[4] = scan[8] = kb::kEnd;
    scan[5] = kb::kPgUp;
    scan[6] = kb::kPgDn;
    for (int n = 11; n <= 15; ++n)
        scan[n] = uint8_t(kb::kF1 + n - 11); // F1-F5
    for (int n = 17; n <= 21; ++n)
        scan[n] = uint8_t(kb::kF1 + 5 + n - 17); // F6-F10
    scan[23] = kb::kF11;
    scan[24] = kb::kF12;
    return scan;
}();

uint8_t TildeKey(int n) {
    return n >= 0 && n < int(kTildeKeys.size()) ? kTildeKeys[size_t(n)] : 0;
}

// Final bytes shared by CSI and SS3: cursor keys, Home/End, F1-F4, and
// rxvt's a-d, its cursor keys with Shift (CSI) or Ctrl (SS3), indexed by the
// final byte.
constexpr std::array<uint8_t, 128> kFinalKeys = [] {
    std::array<uint8_t, 128> scan{};
    scan['A'] = scan['a'] = kb::kUp;
    scan['B'] = scan['b'] = kb::kDown;
    scan['C'] = scan['c'] = kb::kRight;
    scan['D'] = scan['d'] = kb::kLeft;
    scan['H'] = kb::kHome;
    scan['F'] = kb::kEnd;
    for (char f = 'P'; f <= 'S'; ++f)
        scan[uint8_t(f)] = uint8_t(kb::kF1 + f - 'P');
    return scan;
}();

uint8_t FinalKey(char f) {
    return uint8_t(f) < kFinalKeys.size() ? kFinalKeys[uint8_t(f)] : 0;
}

// The kitty keyboard protocol's keypad keys (57399 up): the digits and
// the decimal point come with Num Lock on, the rest are the keys of a PC's
// keypad with Num Lock off. `code` becomes the main keyboard's character,
// or `scan` an extended key; false for one with no key (the 5 with Num
// Lock off) or no keypad key at all.
constexpr char kKeypadText[] = "0123456789./*-+\r=,"; // 57399-57416
constexpr uint8_t kKeypadMoves[] = {kb::kLeft, kb::kRight, kb::kUp,  kb::kDown, kb::kPgUp,
                                    kb::kPgDn, kb::kHome,  kb::kEnd, kb::kIns,  kb::kDel};
constexpr long kFirstKeypadKey = 57399, kFirstKeypadMove = 57417;

bool KeypadKey(long code, long& ascii, uint8_t& scan) {
    if (code >= kFirstKeypadKey && code < kFirstKeypadMove) {
        ascii = uint8_t(kKeypadText[code - kFirstKeypadKey]);
        return true;
    }
    if (code >= kFirstKeypadMove && code < kFirstKeypadMove + long(std::size(kKeypadMoves))) {
        scan = kKeypadMoves[code - kFirstKeypadMove];
        return true;
    }
    return false;
}

} // namespace

void InputDecoder::Take(std::vector<InputEvent>& out) {
    for (const Token& t : pending_) {
        switch (t.kind) {
        case Token::Kind::Char:
            Char(t, out);
            break;
        case Token::Kind::Esc:
            out.push_back(Key(kEsc));
            break;
        case Token::Kind::Csi:
        case Token::Kind::Ss3:
        case Token::Kind::String:
            Sequence(t, out);
            break;
        case Token::Kind::Unfinished:
            // Never completed: its bytes were never keys.
        case Token::Kind::X10Mouse:
            // Not asked for.
            break;
        }
    }
    pending_.clear();
}

void InputDecoder::Feed(const uint8_t* data, size_t n, uint64_t nowMs,
                        std::vector<InputEvent>& out) {
    tokens_.Feed(data, n, nowMs, pending_);
    Take(out);
}

void InputDecoder::Timeout(uint64_t nowMs, std::vector<InputEvent>& out) {
    tokens_.Timeout(nowMs, pending_);
    Take(out);
}

// ASCII as it stands, Backspace as DOS's 8, text as its code page 437 byte
// where it has one; with Alt, the extended code of Alt with the key.
void InputDecoder::Char(const Token& t, std::vector<InputEvent>& out) {
    if (t.alt) {
        // Alt with a character outside ASCII has no key.
        if (uint8_t scan = t.code < 0x80 ? AltScan(uint8_t(t.code)) : 0)
            out.push_back(Extended(scan));
        return;
    }
    if (t.code < 0x80) {
        out.push_back(Control(t.code == 0x7F ? 8 : uint8_t(t.code)));
        return;
    }
    if (uint8_t c = cp437::FromCodePoint(t.code)) out.push_back(Key(c));
}

void InputDecoder::Sequence(const Token& t, std::vector<InputEvent>& out) {
    if (term::IsReply(t)) {
        // No terminal puts an ESC before its reply: one there is an Esc
        // typed just before the answer came (the reader asks after frames).
        if (t.alt) out.push_back(Key(kEsc));
        if (replies_.size() < kMaxReplies) replies_.push_back(term::ReadReply(t));
        return;
    }
    if (t.kind == Token::Kind::Csi && t.marker == '<' && (t.final == 'M' || t.final == 'm')) {
        Mouse(t, out);
        return;
    }
    if (t.marker || !term::NumericParams(t.params)) return;
    // "CSI 1 ; 1:3 A" and the like: a release (kitty's event types).
    if (term::Sub(t.params, 1, 1) == 3) return;
    if (t.kind == Token::Kind::Csi && t.final == 'u') {
        KittyKey(t, out);
        return;
    }
    uint8_t scan = 0;
    bool csi = t.kind == Token::Kind::Csi;
    int first = term::Number(t.params, 0, 1);
    if (csi && t.intermediates.empty() &&
        (t.final == '~' || t.final == '$' || t.final == '^' || t.final == '@'))
        scan = t.params.empty() ? 0 : TildeKey(first);
    else if (!t.intermediates.empty())
        scan = 0;
    else if (csi && t.final == 'Z')
        scan = kb::kShiftTab;
    else if (t.final >= 'P' && t.final <= 'S' && first != 1)
        scan = 0; // not F1-F4 with a modifier
    else
        scan = FinalKey(t.final);
    // Modifiers (";2" and so on) are dropped: Shift+Up is Up. Focus
    // reports and unknown keys are swallowed.
    if (scan) out.push_back(Extended(scan));
}

// The kitty keyboard protocol with its "disambiguate" flag:
// "CSI code[:alternates] [; modifiers[:event] [; text]] u", the modifiers
// one more than a bit set (1 Shift, 2 Alt, 4 Ctrl, 8 Super, ... 64 Caps
// Lock, 128 Num Lock). Esc, the keypad and every key with Alt or Ctrl come
// this way. Releases were dropped before.
void InputDecoder::KittyKey(const Token& t, std::vector<InputEvent>& out) {
    long code = term::Number(t.params, 0, 0);
    long mods = term::Number(t.params, 1, 1);
    if (mods < 1 || mods > 256) mods = 1;
    int bits = int(mods - 1) & 0x3F; // without the lock keys
    bool alt = bits & 2, ctrl = bits & 4;
    uint8_t keypadScan = 0;
    if (KeypadKey(code, code, keypadScan) && keypadScan) {
        out.push_back(Extended(keypadScan));
        return;
    }
    if (code == 27) {
        out.push_back(alt ? Extended(kb::kAltEsc) : Key(kEsc));
        return;
    }
    if (code == 13 || code == 9 || code == 127 || code == 8) {
        if (alt) {
            out.push_back(Extended(AltScan(uint8_t(code))));
        } else if (code == 9 && (bits & 1)) {
            out.push_back(Extended(kb::kShiftTab));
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
    if (code >= 128 && code < 57344 && !alt && !ctrl)
        if (uint8_t c = cp437::FromCodePoint(uint32_t(code))) out.push_back(Key(c));
}

// SGR mouse report "ESC [ < b ; col ; row M|m": b holds the button in its
// low two bits (0 left, 1 middle, 2 right, 3 none), 32 for motion, 64 for
// the wheel; M is a press or a move, m a release.
void InputDecoder::Mouse(const Token& t, std::vector<InputEvent>& out) {
    if (!term::NumericParams(t.params) || term::FieldCount(t.params) != 3) return;
    int b = term::Number(t.params, 0), col = term::Number(t.params, 1) - 1,
        row = term::Number(t.params, 2) - 1;
    if (b < 0 || col < 0 || row < 0) return;
    static const int kDosBit[3] = {1, 4, 2}; // left, middle, right
    int button = b & 3;
    bool motion = b & 32, wheel = b & 64, extra = b & 128;
    col -= originX_;
    row -= originY_;
    bool outside = col < 0 || col > 79 || row < 0 || row >= rows_;
    int notches = 0;
    if (extra || wheel) {
        // The wheel and buttons 8-11 press nothing; the wheel turns a notch
        // up (64) or down (65), and its sideways forms (66, 67) nothing.
        if (wheel && !extra && button < 2) notches = button == 0 ? -1 : 1;
    } else if (motion) {
        // A move moves the pointer only: its button field is not to be
        // trusted (rxvt reports plain motion as the left button, 32). One
        // that says no button is held (35) mends a release that never
        // arrived, say while another program had the terminal.
        if (button == 3) buttons_ = ignored_ = 0;
    } else if (button < 3) {
        int bit = kDosBit[button];
        if (t.final == 'M') {
            // A press outside the screen is no press, to its release.
            if (outside && !(buttons_ & bit)) ignored_ |= bit;
            buttons_ |= bit;
        } else {
            buttons_ &= ~bit;
            ignored_ &= ~bit;
        }
    }
    InputEvent e;
    e.kind = InputEvent::Kind::MouseReport;
    e.col = std::clamp(col, 0, 79);
    e.row = std::clamp(row, 0, std::max(rows_ - 1, 0));
    e.buttons = buttons_ & ~ignored_;
    e.wheel = notches;
    out.push_back(e);
}
