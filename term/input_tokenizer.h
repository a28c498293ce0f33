// What a terminal sends, cut into tokens: characters, a lone Esc, control
// sequences (CSI, SS3) and control strings (OSC, DCS, APC, PM, SOS). It
// knows no keys: what a token means is for the reader on top of it (the
// reader's DOS keys and mouse, the viewer's "a key ends the picture", the
// terminal's replies in term/replies.h). Every sequence it knows and what
// each reader makes of it is in docs/INPUT.md.
//
// A byte-at-a-time state machine, the time given with every call, so the
// waits can be tested on a virtual clock:
// - an ESC with nothing after it for the escape time is Esc; anything that
//   follows it sooner makes it part of a key (Alt with the key), except
//   another ESC: ESC ESC is Esc twice, unless a cursor key follows (rxvt's
//   Alt with it);
// - "ESC P", "ESC ]", "ESC _", "ESC X", "ESC ^" with nothing after them for
//   the escape time are Alt with that key, not the start of a string;
// - once a sequence or a string has begun, the rest may take up to
//   kSequenceTimeoutMs (a slow link); one that never ends comes out as
//   Unfinished, for the reader to drop or take as typed;
// - a sequence longer than kMaxSequence is dropped as it goes and a string
//   is cut at kMaxString, so the work stays linear in the input and the
//   memory bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace term {

struct Token {
    enum class Kind : uint8_t {
        Char,       // a character: code is its code point (control codes as they are)
        Esc,        // an ESC with nothing after it in time
        Csi,        // ESC [ marker params intermediates final
        Ss3,        // ESC O params final
        String,     // intro (] P _ ^ X), body, ended by ST or BEL
        Unfinished, // a sequence or string that did not end in time: intro says which
        X10Mouse,   // ESC [ M and three bytes, in body
    };
    Kind kind = Kind::Char;
    // Char: ESC came just before (Alt with the key; ESC ESC is two Escs).
    // Csi, Ss3: an extra ESC came before it (rxvt's Alt with a cursor key).
    bool alt = false;
    uint32_t code = 0;
    char intro = 0;            // '[' CSI, 'O' SS3, or the string's letter
    char marker = 0;           // CSI: the private marker '<', '=', '>' or '?', else 0
    char final = 0;            // CSI, SS3: the final byte
    std::string params;        // CSI, SS3: the parameter bytes after the marker
    std::string intermediates; // CSI: bytes 0x20-0x2F before the final
    std::string body;          // String: what stood between intro and terminator

    static Token Character(uint32_t code, bool alt = false) {
        Token t;
        t.code = code;
        t.alt = alt;
        return t;
    }
};

class InputTokenizer {
  public:
    // How long a lone ESC waits for a byte after it, on a local terminal and
    // over SSH, where the bytes of one key can come apart.
    static constexpr int kEscTimeoutMs = 50;
    static constexpr int kEscTimeoutSshMs = 200;
    // How long a sequence or string already begun may take to complete.
    static constexpr int kSequenceTimeoutMs = 1000;
    // The longest control sequence kept; the longest a terminal sends (a
    // kitty key with its text) is well below it.
    static constexpr size_t kMaxSequence = 128;
    // The longest string body kept; the rest of a longer one is dropped.
    static constexpr size_t kMaxString = 256;

    explicit InputTokenizer(int escTimeoutMs = kEscTimeoutMs) : escTimeoutMs_(escTimeoutMs) {}

    void Feed(const uint8_t* data, size_t n, uint64_t nowMs, std::vector<Token>& out);
    void Feed(std::string_view s, uint64_t nowMs, std::vector<Token>& out) {
        Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nowMs, out);
    }
    // True while a started sequence or string waits for more (a character
    // cut in the middle of its UTF-8 waits for nothing: a broken one is
    // dropped when the next byte comes).
    bool Pending() const { return state_ != State::Ground; }
    // When the waiting one is settled without more bytes (0: nothing waits).
    uint64_t DeadlineMs() const;
    // Settles what is due at nowMs.
    void Timeout(uint64_t nowMs, std::vector<Token>& out);

  private:
    enum class State { Ground, Esc, EscEsc, StringIntro, Sequence, String, StringEsc, X10 };
    void Text(uint8_t b, bool alt, std::vector<Token>& out);
    void EscByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out);
    void BeginSequence(uint8_t intro, bool alt, uint64_t nowMs);
    void SequenceByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out);
    void StringByte(uint8_t b, uint64_t nowMs, std::vector<Token>& out);
    void EndSequence(std::vector<Token>& out);

    int escTimeoutMs_;
    State state_ = State::Ground;
    uint64_t since_ = 0; // when the waiting ESC, sequence or string began
    Token seq_;          // the sequence or string in hand
    bool overlong_ = false;
    bool malformed_ = false; // a parameter byte after an intermediate
    uint32_t utf8_ = 0;
    int utf8Need_ = 0, utf8Len_ = 0;
    bool utf8Alt_ = false;
};

// The numbers of a CSI parameter string: fields split by ';', each with
// sub-fields split by ':'. Number(p, 1) of "1;5:3" is 5, Sub(p, 1, 1) is 3;
// a missing or empty one is `missing`. Values are capped at 10,000,000.
int Number(std::string_view params, size_t field, int missing = -1);
int Sub(std::string_view params, size_t field, size_t sub, int missing = -1);
size_t FieldCount(std::string_view params);
// True when the parameters are only digits, ';' and ':'.
bool NumericParams(std::string_view params);

} // namespace term
