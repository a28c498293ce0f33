// What ends the picture: any key, or a mouse button pressed; read from the
// kit's tokens (docs/INPUT.md). A terminal's reply is never a key: late
// answers (device attributes, mode reports, the sixel geometry, any control
// string), mouse releases, moves and the wheel, and key releases do not end
// it. A control string that does not end in time was typed (Alt+Shift+P,
// Alt+] and the like) and ends it.
#pragma once

#include "term/capabilities.h"
#include "term/input_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer {

class InputScanner {
  public:
    explicit InputScanner(int escTimeoutMs = ::term::InputTokenizer::kEscTimeoutMs)
        : tokens_(escTimeoutMs) {}
    // With the escape time of this session, the reader's: longer over SSH.
    static InputScanner ForSession() {
        return InputScanner(::term::EscTimeoutMs(::term::EnvironmentNow()));
    }

    // Takes bytes as they came from the terminal, at nowMs.
    void Feed(const char* data, size_t size, uint64_t nowMs);
    // Settles what has waited long enough at nowMs: a lone Esc is a key.
    void Timeout(uint64_t nowMs);
    // When the waiting sequence is settled without more bytes (0: none waits).
    uint64_t DeadlineMs() const { return tokens_.DeadlineMs(); }

    bool Ended() const { return ended_; }
    // A press was seen and its release not yet (the release is read before
    // the viewer leaves, so it does not reach the program after it).
    bool ReleasePending() const { return pressed_; }
    // In the middle of a sequence.
    bool Midway() const { return tokens_.Pending(); }

  private:
    void Take();
    void Press(int button, bool release);

    ::term::InputTokenizer tokens_;
    std::vector<::term::Token> pending_;
    bool ended_ = false, pressed_ = false;
};

} // namespace viewer
