// What the reader's start asks the terminal, and in what order.
#include "host/terminal/terminal_probe.h"

#include "term/capabilities.h"
#include "term/tty.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalProbe, DeviceAttributesComeLastSoTheyMarkTheEnd) {
    for (bool colour : {true, false}) {
        std::string q = ReaderRound(colour, false).Questions();
        EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "asked after the device attributes";
        EXPECT_EQ(q.find("\x1bP$qm\x1b\\") != std::string::npos, colour);
        EXPECT_LT(q.find(term::kSyncUpdateQuestion), q.size() - 3) << "synchronized updates asked";
        // The colour set for the question is reset before anything is drawn.
        if (colour) {
            EXPECT_LT(q.find("\x1bP$qm"), q.find("\x1b[0m"));
        }
    }
}

// The cursor position reports come in the order asked: the UTF-8
// question's (only where the locale is not UTF-8), the repeat's (always),
// the size's (only where the kernel says 0x0).
TEST(TerminalProbe, TheCursorQuestionsComeInAKnownOrder) {
    for (bool colour : {true, false}) {
        std::string plain = ReaderRound(colour, false).Questions();
        size_t repeat = plain.find(term::kRepeatQuestion);
        ASSERT_NE(repeat, std::string::npos) << "the repeat is always asked";
        EXPECT_EQ(plain.find("\x1b[6n"), plain.find("\x1b[6n", repeat))
            << "a UTF-8 locale asks nothing before it";
        std::string q = ReaderRound(colour, true).Questions();
        size_t probe = q.find("\x1b[2;1H\xC3\xA9\x1b[6n");
        ASSERT_NE(probe, std::string::npos) << "asked: " << q;
        EXPECT_LT(probe, q.find(term::kRepeatQuestion)) << "the UTF-8 question first";
        EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "the device attributes still come last";
        EXPECT_NE(q.find("\x1b[2K", probe), std::string::npos) << "the character is erased again";
        // Taking out the question leaves the questions of a UTF-8 locale.
        std::string without = q;
        without.erase(probe, term::kUtf8Question.size());
        EXPECT_EQ(without, plain);
    }
}

// A window of 0x0 is asked for its size after the UTF-8 question, so the
// cursor position reports come in a known order, and before the end.
TEST(TerminalProbe, TheSizeIsAskedLastBeforeTheEnd) {
    for (bool utf8 : {false, true}) {
        std::string q = ReaderRound(true, utf8, true).Questions();
        size_t size = q.find(term::kAskSize);
        ASSERT_NE(size, std::string::npos) << testing::PrintToString(q);
        EXPECT_EQ(size + term::kAskSize.size(), q.size() - 3) << "not just before the end";
        if (utf8) {
            EXPECT_LT(q.find("\x1b[6n"), size) << "the UTF-8 question comes first";
        }
        EXPECT_EQ(ReaderRound(true, utf8, false).Questions().find("999;999"), std::string::npos);
    }
}

} // namespace
