// Terminal input to DOS keys and mouse reports: the reader's reading of the
// tokens of term/input_tokenizer.h. docs/INPUT.md has every sequence and
// the key it becomes, with what xterm, rxvt, tmux, kitty and the rest send:
// CSI and SS3 cursor and editing keys in every form terminals use,
// function keys, Alt+key as ESC and the key, SGR mouse reports, the kitty
// keyboard protocol's "CSI code ; modifiers u", UTF-8 text mapped back to
// code page 437. A terminal's reply is never a key; the replies the host
// asked for are kept for it.
//
// Time comes in from outside with every call, so the waits (the escape
// time, the rest of a sequence begun) can be tested on a virtual clock.
#pragma once

#include "pc/host.h"
#include "term/input_tokenizer.h"
#include "term/replies.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputDecoder {
  public:
    using Tokenizer = term::InputTokenizer;
    static constexpr int kEscTimeoutMs = Tokenizer::kEscTimeoutMs;
    static constexpr int kEscTimeoutSshMs = Tokenizer::kEscTimeoutSshMs;
    static constexpr int kSequenceTimeoutMs = Tokenizer::kSequenceTimeoutMs;
    static constexpr size_t kMaxSequence = Tokenizer::kMaxSequence;
    // The replies kept until the host takes them: a terminal answers a few
    // questions once; more is noise.
    static constexpr size_t kMaxReplies = 16;

    explicit InputDecoder(int escTimeoutMs = kEscTimeoutMs) : tokens_(escTimeoutMs) {}

    void Feed(const uint8_t* data, size_t n, uint64_t nowMs, std::vector<InputEvent>& out);
    void Feed(const std::string& s, uint64_t nowMs, std::vector<InputEvent>& out) {
        Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nowMs, out);
    }
    // True while a started key or sequence waits for more bytes.
    bool Pending() const { return tokens_.Pending(); }
    // When the waiting one is settled without more bytes (0: nothing waits).
    uint64_t DeadlineMs() const { return tokens_.DeadlineMs(); }
    // Settles what is due at nowMs: a lone ESC becomes Esc, "ESC P" and the
    // like with nothing after them become their Alt key, a sequence that
    // never ended is dropped.
    void Timeout(uint64_t nowMs, std::vector<InputEvent>& out);
    // Forgets the buttons held, for a terminal taken back from another
    // program, which may have seen their release.
    void ReleaseButtons() { buttons_ = ignored_ = 0; }
    // Where the emulated screen stands on the terminal (0-based cell of its
    // top-left corner) and its rows: mouse reports come out in its cells,
    // and a press outside it is no press (the pointer stays at its edge).
    void SetScreen(int originX, int originY, int rows) {
        originX_ = originX;
        originY_ = originY;
        rows_ = rows;
    }

    // Answers of the terminal to the host's questions, in the order they came.
    std::vector<term::Reply> TakeReplies() {
        std::vector<term::Reply> r;
        r.swap(replies_);
        return r;
    }

  private:
    void Take(std::vector<InputEvent>& out);
    void Char(const term::Token& t, std::vector<InputEvent>& out);
    void Sequence(const term::Token& t, std::vector<InputEvent>& out);
    void KittyKey(const term::Token& t, std::vector<InputEvent>& out);
    void Mouse(const term::Token& t, std::vector<InputEvent>& out);

    Tokenizer tokens_;
    std::vector<term::Token> pending_;
    int buttons_ = 0; // DOS button bits held, as the terminal reported them
    int ignored_ = 0; // of those, the ones pressed outside the screen
    int originX_ = 0, originY_ = 0, rows_ = 50;
    std::vector<term::Reply> replies_;
};
