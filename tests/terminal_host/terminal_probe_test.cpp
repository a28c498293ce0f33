// What the terminal's answers to the start's questions mean, for the
// answers measured from real terminals and their near misses.
#include "host/terminal/terminal_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalProbe, TrueColourOnlyWhenTheColourSetComesBack) {
    struct Case {
        const char* answer; // DECRQSS body, between ESC P and ESC backslash
        bool trueColour;
    } cases[] = {
        {"1$r0;48:2::1:2:3m", true}, // xterm 379
        {"1$r48:2:1:2:3m", true},    // kitty 0.26, libvterm
        {"1$r48;2;1;2;3m", true},    // semicolons
        {"1$r48:2:0:1:2:3m", true},  // with a colour space id
        {"1$r0;1;48;2;1;2;3m", true},
        {"1$r48;5;16m", false},     // the nearest of 256
        {"1$r0m", false},           // the colour was dropped
        {"1$r48:2::1:2:4m", false}, // another colour
        {"1$r38:2::1:2:3m", false}, // a foreground
        {"0$rm", false},            // request not known
        {"1$r48;2;1;2m", false},    // cut short
        {"1$r2 q", false},          // another question's answer
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmsTrueColour(c.answer), c.trueColour) << c.answer;
}

TEST(TerminalProbe, CursorStyleFromItsAnswer) {
    struct Case {
        const char* answer;
        int style;
    } cases[] = {
        {"1$r2 q", 2}, // xterm 379
        {"1$r1 q", 1}, // kitty 0.26
        {"1$r0 q", 0},
        {"1$r6 q", 6},
        {"1$r7 q", -1},
        {"1$r q", -1},
        {"1$r12 q", -1},
        {"0$r q", -1},
        {"1$r0;48:2::1:2:3m", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorStyleIn(c.answer), c.style) << c.answer;
}

TEST(TerminalProbe, DeviceAttributesComeLastSoTheyMarkTheEnd) {
    for (bool colour : {true, false}) {
        std::string q = ProbeQuestions(colour, false);
        EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "asked after the device attributes";
        EXPECT_EQ(q.find("\x1bP$qm\x1b\\") != std::string::npos, colour);
        // The colour set for the question is reset before anything is drawn.
        if (colour) {
            EXPECT_LT(q.find("\x1bP$qm"), q.find("\x1b[0m"));
        }
    }
}

TEST(TerminalProbe, CharsetFromTheCursorPositionAfterTheUtf8Character) {
    struct Case {
        const char* answer; // CSI parameters before the R
        Charset set;
    } cases[] = {
        {"2;2", Charset::Utf8},     // both bytes made one character
        {"2;3", Charset::EightBit}, // one cell a byte: xterm in 8-bit mode
        {"2;1", Charset::Unknown},
        {"2;4", Charset::Unknown},
        {"3;3", Charset::Unknown}, // not the row written on
        {"2", Charset::Unknown},
        {"2;3;1", Charset::Unknown},
        {"", Charset::Unknown},
        {"?2;3", Charset::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(CharsetIn(c.answer)), int(c.set)) << c.answer;
}

TEST(TerminalProbe, TheUtf8QuestionIsAskedOnlyWhenTheLocaleIsNot) {
    for (bool colour : {true, false}) {
        std::string plain = ProbeQuestions(colour, false);
        EXPECT_EQ(plain.find("\x1b[6n"), std::string::npos) << "a UTF-8 locale asks nothing new";
        for (char c : plain)
            EXPECT_LT(uint8_t(c), 0x80) << "a UTF-8 locale sends no new bytes";
        std::string q = ProbeQuestions(colour, true);
        size_t probe = q.find("\x1b[2;1H\xC3\xA9\x1b[6n");
        ASSERT_NE(probe, std::string::npos) << "asked: " << q;
        EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "the device attributes still come last";
        EXPECT_NE(q.find("\x1b[2K", probe), std::string::npos) << "the character is erased again";
        // Taking out the question leaves the questions of a UTF-8 locale.
        std::string without = q;
        without.erase(probe, q.find("\x1b[c", probe) - probe);
        EXPECT_EQ(without, plain);
    }
}

} // namespace
