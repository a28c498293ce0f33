#include "viewer/input.h"

#include <cstdlib>

namespace viewer {

void InputScanner::Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        Byte(static_cast<unsigned char>(data[i]));
}

void InputScanner::Timeout() {
    if (state_ == State::Esc) {
        ended_ = true;
        state_ = State::Ground;
    }
}

void InputScanner::Byte(unsigned char c) {
    switch (state_) {
    case State::Ground:
        if (c == 0x1b)
            state_ = State::Esc;
        else
            ended_ = true;
        return;
    case State::Esc:
        if (c == '[') {
            state_ = State::Csi;
            paramLen_ = 0;
            overflow_ = false;
        } else if (c == 'O') {
            state_ = State::Ss3;
        } else if (c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X') {
            // DCS, OSC, APC, PM, SOS: a terminal's answer, never a key.
            state_ = State::String;
        } else {
            // Esc Esc, or Alt with a key.
            ended_ = true;
            state_ = State::Ground;
        }
        return;
    case State::Ss3:
        ended_ = true; // F1-F4, keypad and cursor keys in application mode
        state_ = State::Ground;
        return;
    case State::String:
        if (c == 0x07)
            state_ = State::Ground;
        else if (c == 0x1b)
            state_ = State::StringEsc;
        return;
    case State::StringEsc:
        state_ = c == '\\' ? State::Ground : State::String;
        return;
    case State::X10:
        x10_[x10Len_++] = c;
        if (x10Len_ == 3) {
            // Button byte 32 + code: 3 is a release; +32 a move, +64 the wheel.
            int b = x10_[0] - 32;
            if ((b & 96) == 0) {
                if ((b & 3) == 3)
                    pressed_ = false;
                else
                    ended_ = pressed_ = true;
            }
            state_ = State::Ground;
        }
        return;
    case State::Csi:
        if (c >= 0x40 && c <= 0x7e) {
            EndCsi(c);
        } else if (c == 0x1b) {
            state_ = State::Esc; // a broken sequence; start again
        } else if (paramLen_ < sizeof params_ - 1) {
            params_[paramLen_++] = char(c);
        } else {
            overflow_ = true;
        }
        return;
    }
}

void InputScanner::EndCsi(unsigned char final) {
    state_ = State::Ground;
    params_[paramLen_] = 0;
    char lead = paramLen_ > 0 ? params_[0] : 0;
    if (final == 'M' && paramLen_ == 0) {
        // X10 mouse: three bytes follow.
        state_ = State::X10;
        x10Len_ = 0;
        return;
    }
    if (lead == '<' && (final == 'M' || final == 'm') && !overflow_) {
        // SGR mouse: CSI < button ; col ; row M (press) or m (release).
        int b = std::atoi(params_ + 1);
        if (final == 'm') {
            pressed_ = false;
        } else if ((b & 96) == 0) {
            ended_ = pressed_ = true;
        }
        return;
    }
    // Answers to queries: device attributes (CSI ? ... c, CSI > ... c), mode
    // reports (CSI ? ... $ y), window reports (CSI ... t), the cursor position
    // asked on row 2 (CSI 2 ; col R; row 1 would be F3 with a modifier).
    if ((lead == '?' || lead == '>') && final == 'c') return;
    if (final == 'R' && paramLen_ > 2 && params_[0] == '2' && params_[1] == ';') return;
    if (final == 'y' && paramLen_ > 0 && params_[paramLen_ - 1] == '$') return;
    if (final == 't') return;
    ended_ = true;
}

} // namespace viewer
