// A probe round: its questions in order with the fence last, and which
// question each cursor position report answers.
#include "term/probe_round.h"

#include "term/capabilities.h"
#include "term/tty.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Position = term::ProbeRound::Position;

term::Reply Kind(term::Reply::Kind kind) {
    term::Reply r;
    r.kind = kind;
    return r;
}

TEST(ProbeRound, TheFenceComesLastAndTheReportsAnswerInTurn) {
    term::ProbeRound round;
    round.Ask("\x1b[?u").Ask(Position::Utf8).Ask(Position::Repeat).Ask(Position::Size);
    EXPECT_EQ(round.Questions(), "\x1b[?u" + std::string(term::kUtf8Question) +
                                     std::string(term::kRepeatQuestion) +
                                     std::string(term::kAskSize) + "\x1b[c");
    const term::Reply cpr = Kind(term::Reply::Kind::CursorPosition);
    struct Step {
        term::Reply reply;
        std::optional<Position> answers;
        bool ended;
    } steps[] = {
        {Kind(term::Reply::Kind::KittyKeyboard), std::nullopt, false}, // counts for nothing
        {cpr, Position::Utf8, false},
        {Kind(term::Reply::Kind::StatusString), std::nullopt, false},
        {cpr, Position::Repeat, false},
        {Kind(term::Reply::Kind::PrimaryAttributes), std::nullopt, true},
        {cpr, std::nullopt, true}, // the size's answer, too late
    };
    for (const Step& s : steps) {
        EXPECT_EQ(round.Read(s.reply), s.answers) << int(s.reply.kind);
        EXPECT_EQ(round.Ended(), s.ended) << int(s.reply.kind);
    }
    // More reports than questions answer nothing.
    term::ProbeRound one;
    one.Ask(Position::Size);
    EXPECT_EQ(one.Read(cpr), Position::Size);
    EXPECT_EQ(one.Read(cpr), std::nullopt);
    EXPECT_FALSE(one.Ended());
}

} // namespace
