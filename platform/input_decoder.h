// Terminal input to DOS keys and mouse reports.
//
// A small state machine over the bytes a terminal sends (xterm's control
// sequences; what xterm, tmux and rxvt send is in the shared terminal
// notes): CSI and SS3 cursor and editing keys in every form terminals use,
// function keys, Alt+letter as ESC letter, SGR mouse reports, UTF-8 text
// mapped back to code page 437. Anything else is swallowed.
#pragma once

#include "platform/host.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputDecoder {
  public:
    // How long a lone ESC waits for the rest of a sequence.
    static constexpr int kEscTimeoutMs = 30;

    void Feed(const uint8_t* data, size_t n, std::vector<InputEvent>& out);
    void Feed(const std::string& s, std::vector<InputEvent>& out) {
        Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out);
    }
    // True while a started sequence waits for more bytes.
    bool Pending() const { return !pending_.empty(); }
    // The wait ran out: an ESC alone is the Esc key, a cut-off sequence is
    // Esc followed by the bytes after it.
    void Timeout(std::vector<InputEvent>& out);
    // Forgets the buttons held, for a terminal taken back from another
    // program, which may have seen their release.
    void ReleaseButtons() { buttons_ = 0; }

  private:
    enum class Result { Done, NeedMore, NotASequence };
    Result Sequence(const std::string& s, size_t& used, std::vector<InputEvent>& out);
    void Plain(uint8_t b, std::vector<InputEvent>& out);
    void Mouse(const std::string& params, bool press, std::vector<InputEvent>& out);

    std::string pending_;
    std::string utf8_;
    int utf8Need_ = 0;
    int buttons_ = 0; // DOS button bits currently held
};
