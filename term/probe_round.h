// One round of questions to the terminal, as both programs ask them. The
// primary device attributes go last, as the round's fence: every terminal
// answers them, so once they have come every other answer of the round has
// come or never will. A cursor position report answers no question by
// itself: the reports come in the order the questions that ask for one were
// written, so the round remembers that order.
#pragma once

#include "term/replies.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace term {

class ProbeRound {
  public:
    // The questions answered by a cursor position report: where a UTF-8
    // character took the cursor (kUtf8Question), where a repeat did
    // (kRepeatQuestion), where RI and LF at a region's edges did
    // (kScrollQuestion), and the window's size (kAskSize).
    enum class Position { Utf8, Repeat, Scroll, Size };

    // Appends a question; one of the cursor's is remembered in its turn.
    ProbeRound& Ask(std::string_view question);
    ProbeRound& Ask(Position question);
    // The questions in the order asked, then the fence.
    std::string Questions() const;

    // Reads the round's next reply. A cursor position report gives the
    // question it answers, none past the questions asked or after the
    // fence; the primary device attributes end the round.
    std::optional<Position> Read(const Reply& reply);
    bool Ended() const { return ended_; }

  private:
    std::string questions_;
    std::vector<Position> positions_;
    size_t answered_ = 0;
    bool ended_ = false;
};

} // namespace term
