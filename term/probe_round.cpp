/*
 * Gathers a round's questions into one string and queues those answered by a cursor report, so
 * that each report read back is matched to the oldest one open.
 */
#include "term/probe_round.h"

#include "term/capabilities.h"
#include "term/tty.h"

namespace term {

namespace {

constexpr std::string_view kFence = "\x1b[c"; // primary device attributes

} // namespace

ProbeRound& ProbeRound::Ask(std::string_view question) {
    // Text is not queued: a question here that drew a cursor report would shift the later matches.
    questions_ += question;
    return *this;
}

ProbeRound& ProbeRound::Ask(Position question) {
    switch (question) {
    case Position::Utf8:
        questions_ += kUtf8Question;
        break;
    case Position::Repeat:
        questions_ += kRepeatQuestion;
        break;
    case Position::Scroll:
        questions_ += kScrollQuestion;
        break;
    case Position::Size:
        questions_ += kAskSize;
        break;
    }
    positions_.push_back(question);
    return *this;
}

std::string ProbeRound::Questions() const {
    return questions_ + std::string(kFence);
}

std::optional<ProbeRound::Position> ProbeRound::Read(const Reply& reply) {
    if (ended_) return std::nullopt;
    if (reply.kind == Reply::Kind::PrimaryAttributes) ended_ = true;
    // With Utf8 and Size asked, a third report finds answered_ at 2 and matches nothing.
    if (reply.kind != Reply::Kind::CursorPosition || answered_ >= positions_.size())
        return std::nullopt;
    return positions_[answered_++];
}

} // namespace term
