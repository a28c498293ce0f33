#include "platform/input_decoder.h"

#include "platform/cp437.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kEsc = 0x1B;

// DOS scan codes of the extended keys.
enum Scan : uint8_t {
    kF1 = 59,
    kF10 = 68,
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
    kShiftTab = 15,
    kF11 = 133,
    kF12 = 134,
};

InputEvent Key(uint8_t code) {
    InputEvent e;
    e.code = code;
    return e;
}

InputEvent Extended(uint8_t scan) {
    InputEvent e;
    e.code = 0;
    e.scan = scan;
    e.extended = true;
    return e;
}

// Alt+letter: the scan code of the letter's key on the PC keyboard.
uint8_t AltScan(uint8_t letter) {
    static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t first[] = {0x10, 0x1E, 0x2C};
    letter = uint8_t(letter | 0x20);
    for (int r = 0; r < 3; ++r)
        if (const char* p = std::strchr(rows[r], letter)) return uint8_t(first[r] + (p - rows[r]));
    return 0;
}

bool IsLetter(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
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

} // namespace

void InputDecoder::Feed(const uint8_t* data, size_t n, std::vector<InputEvent>& out) {
    pending_.append(reinterpret_cast<const char*>(data), n);
    size_t i = 0;
    while (i < pending_.size()) {
        uint8_t b = uint8_t(pending_[i]);
        if (b != kEsc) {
            Plain(b, out);
            ++i;
            continue;
        }
        size_t used = 0;
        Result r = Sequence(pending_.substr(i), used, out);
        if (r == Result::NeedMore) break;
        if (r == Result::NotASequence) {
            out.push_back(Key(kEsc));
            used = 1;
        }
        i += used;
    }
    pending_.erase(0, i);
}

void InputDecoder::Timeout(std::vector<InputEvent>& out) {
    if (pending_.empty()) return;
    std::string rest = pending_.substr(1);
    pending_.clear();
    out.push_back(Key(kEsc));
    for (char c : rest)
        Plain(uint8_t(c), out);
}

// s starts with ESC. Decodes one sequence, or says it needs more bytes.
InputDecoder::Result InputDecoder::Sequence(const std::string& s, size_t& used,
                                            std::vector<InputEvent>& out) {
    if (s.size() < 2) return Result::NeedMore;
    uint8_t intro = uint8_t(s[1]);
    if (intro == '[' || intro == 'O') {
        // Parameters 0x30-0x3F, intermediates 0x20-0x2F, then a final byte.
        size_t j = 2;
        while (j < s.size() && uint8_t(s[j]) >= 0x20 && uint8_t(s[j]) <= 0x3F)
            ++j;
        if (j >= s.size()) return Result::NeedMore;
        uint8_t final = uint8_t(s[j]);
        if (final < 0x40 || final > 0x7E) {
            // Not a well-formed sequence: Esc, and the rest as typed.
            return Result::NotASequence;
        }
        std::string params = s.substr(2, j - 2);
        used = j + 1;
        if (intro == '[' && !params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
            Mouse(params.substr(1), final == 'M', out);
            return Result::Done;
        }
        if (intro == '[' && params.empty() && final == 'M') {
            // X10 mouse report: three more bytes, which we do not ask for.
            if (s.size() < used + 3) return Result::NeedMore;
            used += 3;
            return Result::Done;
        }
        uint8_t scan = 0;
        if (final == '~')
            scan = intro == '[' ? TildeKey(std::atoi(params.c_str())) : 0;
        else if (intro == '[' && final == 'Z')
            scan = kShiftTab;
        else if (final >= 'P' && final <= 'S' && !params.empty() && std::atoi(params.c_str()) != 1)
            scan = 0; // "ESC [ row ; col R" is a cursor position report, not F3
        else
            scan = FinalKey(final);
        // Modifiers (";2" and so on) are dropped: Shift+Up is Up. Replies to
        // queries, focus reports and unknown keys are swallowed.
        if (scan) out.push_back(Extended(scan));
        return Result::Done;
    }
    if (IsLetter(intro)) {
        out.push_back(Extended(AltScan(intro)));
        used = 2;
        return Result::Done;
    }
    return Result::NotASequence;
}

// SGR mouse report "ESC [ < b ; col ; row M|m": b holds the button in its
// low two bits (0 left, 1 middle, 2 right, 3 none), 32 for motion, 64 for
// the wheel; M is a press or a move, m a release.
void InputDecoder::Mouse(const std::string& params, bool press, std::vector<InputEvent>& out) {
    int b = 0, col = 0, row = 0;
    if (std::sscanf(params.c_str(), "%d;%d;%d", &b, &col, &row) != 3) return;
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
                for (int c = 0x80; c < 256; ++c)
                    if (utf8_ == cp437::kUtf8[c]) {
                        out.push_back(Key(uint8_t(c)));
                        break;
                    }
                utf8_.clear();
            }
            return;
        }
        utf8_.clear();
        utf8Need_ = 0;
    }
    if (b >= 0xC0 && b < 0xF8) {
        utf8_ = char(b);
        utf8Need_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        return;
    }
    if (b >= 0x80) return;
    if (b == 0x7F) b = 8;
    out.push_back(Key(b));
}
