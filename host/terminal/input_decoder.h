// Terminal input to DOS keys and mouse reports.
//
// A byte-at-a-time state machine over what a terminal sends (xterm's control
// sequences; what xterm, tmux, rxvt and kitty send is in the shared terminal
// notes): CSI and SS3 cursor and editing keys in every form terminals use,
// function keys, Alt+key as ESC and the key, SGR mouse reports, the kitty
// keyboard protocol's "CSI code ; modifiers u", UTF-8 text mapped back to
// code page 437. Strings (OSC, DCS, APC, PM, SOS) are swallowed whole; the
// replies among them that the host asked for are kept for it.
//
// Time comes in from outside with every call, so the timeouts can be
// tested on a virtual clock:
// - an ESC with nothing after it for escTimeoutMs is the Esc key; anything
//   that follows it sooner makes it part of a key, never Esc;
// - once "ESC [", "ESC O" or a string has begun, the rest may take up to
//   kSequenceTimeoutMs (a slow link); one that never ends is dropped;
// - a sequence longer than kMaxSequence is dropped as it goes, so decoding
//   stays linear in the input and needs no more memory than that.
#pragma once

#include "pc/host.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputDecoder {
  public:
    // How long a lone ESC waits for a byte after it, on a local terminal and
    // over SSH, where the bytes of one key can come apart.
    static constexpr int kEscTimeoutMs = 50;
    static constexpr int kEscTimeoutSshMs = 200;
    // How long a sequence already begun may take to complete.
    static constexpr int kSequenceTimeoutMs = 1000;
    // The longest control sequence kept; the longest a terminal sends us (a
    // kitty key with its text) is well below it.
    static constexpr size_t kMaxSequence = 128;
    // The longest reply string kept for the host.
    static constexpr size_t kMaxReply = 256;

    explicit InputDecoder(int escTimeoutMs = kEscTimeoutMs) : escTimeoutMs_(escTimeoutMs) {}

    void Feed(const uint8_t* data, size_t n, uint64_t nowMs, std::vector<InputEvent>& out);
    void Feed(const std::string& s, uint64_t nowMs, std::vector<InputEvent>& out) {
        Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nowMs, out);
    }
    // True while a started key or sequence waits for more bytes.
    bool Pending() const { return state_ != State::Ground; }
    // When the waiting one is settled without more bytes (0: nothing waits).
    uint64_t DeadlineMs() const;
    // Settles what is due at nowMs: a lone ESC becomes Esc, "ESC P" and the
    // like with nothing after them become their Alt key, a sequence that
    // never ended is dropped.
    void Timeout(uint64_t nowMs, std::vector<InputEvent>& out);
    // Forgets the buttons held, for a terminal taken back from another
    // program, which may have seen their release.
    void ReleaseButtons() { buttons_ = 0; }

    // Answers of the terminal to the host's questions.
    struct Reply {
        enum class Kind { Dcs, DeviceAttributes, KittyKeyboard, CursorPosition };
        Kind kind;
        std::string body; // DCS: what stood between "ESC P" and the terminator;
                          // CSI: the parameters, "?" included (a cursor
                          // position: "row;col", never on row 1)
    };
    std::vector<Reply> TakeReplies() {
        std::vector<Reply> r;
        r.swap(replies_);
        return r;
    }

  private:
    enum class State { Ground, Esc, StringIntro, Csi, String, StringEsc, X10 };
    void EscByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out);
    void CsiByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out);
    void StringByte(uint8_t b, uint64_t nowMs, std::vector<InputEvent>& out);
    void Dispatch(std::vector<InputEvent>& out);
    void KittyKey(std::vector<InputEvent>& out);
    void Plain(uint8_t b, std::vector<InputEvent>& out);
    void Mouse(bool press, std::vector<InputEvent>& out);
    void Keep(Reply::Kind kind, const std::string& body);

    int escTimeoutMs_;
    State state_ = State::Ground;
    uint64_t since_ = 0; // when the waiting ESC or sequence began
    uint8_t intro_ = 0;  // '[' or 'O' for a sequence, the string's letter
    uint8_t final_ = 0;  // the final byte of the sequence in hand
    std::string params_; // parameters and intermediates of the sequence
    bool overlong_ = false;
    int x10Left_ = 0;
    std::string utf8_;
    int utf8Need_ = 0;
    bool dropText_ = false; // the character being decoded came with Alt
    int buttons_ = 0;       // DOS button bits currently held
    std::vector<Reply> replies_;
};
