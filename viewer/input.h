// What ends the picture: any key, or a mouse button pressed. Terminal
// answers that come late (device attributes, mode reports, kitty replies,
// any string sequence), mouse releases, moves and the wheel do not.
#pragma once

#include <cstddef>

namespace viewer {

class InputScanner {
  public:
    // Takes bytes as they came from the terminal.
    void Feed(const char* data, size_t size);
    // Nothing more came for a while: a lone Esc is a key.
    void Timeout();

    bool Ended() const { return ended_; }
    // A press was seen and its release not yet (the release is read before
    // the viewer leaves, so it does not reach the program after it).
    bool ReleasePending() const { return pressed_; }
    // In the middle of a sequence.
    bool Midway() const { return state_ != State::Ground; }

  private:
    enum class State { Ground, Esc, Csi, Ss3, String, StringEsc, X10 };
    void Byte(unsigned char c);
    void EndCsi(unsigned char final);

    State state_ = State::Ground;
    char params_[33] = {}; // one more for the terminating zero
    size_t paramLen_ = 0;
    bool overflow_ = false;
    unsigned char x10_[3] = {};
    int x10Len_ = 0;
    bool ended_ = false, pressed_ = false;
};

} // namespace viewer
