// The terminal's replies read from their exact bytes, as measured where a
// terminal is named.
#include "term/replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using term::InputTokenizer;
using term::Reply;
using term::Token;

// All bytes arrive at time 0, then the clock runs past the longest wait. An incomplete sequence
// therefore shows up as a token of its own instead of staying hidden in the tokenizer.
std::vector<Token> TokensOf(const std::string& bytes) {
    InputTokenizer tok;
    std::vector<Token> out;
    tok.Feed(bytes, 0, out);
    tok.Timeout(InputTokenizer::kSequenceTimeoutMs, out);
    return out;
}

// Names for the expected column of the table. "none" is input that is no reply, such as a key,
// while "other" is a reply that belongs to none of the specific kinds.
const char* KindName(Reply::Kind k) {
    switch (k) {
    case Reply::Kind::None:
        return "none";
    case Reply::Kind::PrimaryAttributes:
        return "DA1";
    case Reply::Kind::SecondaryAttributes:
        return "DA2";
    case Reply::Kind::StatusString:
        return "DECRPSS";
    case Reply::Kind::Mode:
        return "DECRPM";
    case Reply::Kind::KittyKeyboard:
        return "kitty-keyboard";
    case Reply::Kind::KittyGraphics:
        return "kitty-graphics";
    case Reply::Kind::CursorPosition:
        return "CPR";
    case Reply::Kind::GraphicsAttributes:
        return "XTSMGRAPHICS";
    case Reply::Kind::WindowReport:
        return "XTWINOPS";
    case Reply::Kind::TermcapString:
        return "XTGETTCAP";
    case Reply::Kind::OtherReport:
        return "other";
    }
    return "?";
}

// "kind numbers [text] [not ok]" of the one token the bytes make.
std::string Read(const std::string& bytes) {
    std::vector<Token> t = TokensOf(bytes);
    // The count is returned in place of a reply, so a wrong split fails with a readable message
    // and t[0] is never read from an empty list.
    if (t.size() != 1) return "tokens: " + std::to_string(t.size());
    Reply r = term::ReadReply(t[0]);
    // The quick test and the full reading must agree on every input. The message skips the leading
    // ESC, so that a failure does not send a live sequence to the terminal running the tests.
    EXPECT_EQ(term::IsReply(t[0]), r.kind != Reply::Kind::None) << bytes.substr(1);
    std::string s = KindName(r.kind);
    // A space comes before the first number and ";" before the others, as in "CPR 2;3".
    for (size_t i = 0; i < r.numbers.size(); ++i)
        s += (i ? ";" : " ") + std::to_string(r.numbers[i]);
    if (!r.text.empty()) s += " [" + r.text + "]";
    // Only a refusal is marked, so a row without "not ok" also asserts that the reply was
    // positive.
    if (!r.ok) s += " not ok";
    return s;
}

// Several rows differ by very little. "ESC [ 2;3 R" is a cursor position but "ESC [ 1;5 R" is
// Ctrl+F3, as row 1 looks the same as a key with modifiers. "ESC [ ? 0 u" is a reply, while "ESC [
// 97;5 u", without the marker, is a key. For DECRPSS the text leaves out the leading "1$r" but
// keeps the final "m".
TEST(TerminalReplies, EachFormReadFromItsBytes) {
    struct {
        const char* name;
        std::string bytes;
        const char* reply;
    } cases[] = {
        {"xterm's DA1 with sixel", "\x1b[?64;1;2;4;6;9;15;18;21;22c",
         "DA1 64;1;2;4;6;9;15;18;21;22"},
        {"DA2", "\x1b[>41;390;0c", "DA2 41;390;0"},
        {"DECRPSS, 24-bit background kept", "\x1bP1$r0;48:2::1:2:3m\x1b\\",
         "DECRPSS [0;48:2::1:2:3m]"},
        {"DECRPSS, a request not known", "\x1bP0$r\x1b\\", "DECRPSS not ok"},
        {"DECRPM, the alternate screen reset", "\x1b[?1049;2$y", "DECRPM 1049;2"},
        {"kitty keyboard flags", "\x1b[?0u", "kitty-keyboard 0"},
        {"kitty graphics OK", "\x1b_Gi=31;OK\x1b\\", "kitty-graphics [OK]"},
        {"kitty graphics refused", "\x1b_Gi=31;ENOENT:no\x1b\\",
         "kitty-graphics [ENOENT:no] not ok"},
        {"cursor position on row 2", "\x1b[2;3R", "CPR 2;3"},
        {"the sixel geometry: konsole", "\x1b[?2;0;16384;16384S", "XTSMGRAPHICS 2;0;16384;16384"},
        {"the sixel geometry: foot", "\x1b[?2;0;720;900S", "XTSMGRAPHICS 2;0;720;900"},
        {"the sixel geometry: mlterm", "\x1b[?1;3;0S", "XTSMGRAPHICS 1;3;0"},
        {"the cell size", "\x1b[6;20;10t", "XTWINOPS 6;20;10"},
        {"XTGETTCAP", "\x1bP1+r544e=787465726d\x1b\\", "XTGETTCAP [544e=787465726d]"},
        {"an OSC colour answer", "\x1b]11;rgb:0000/0000/0000\x1b\\", "other"},
        {"a mode report of three numbers", "\x1b[?12;1;2$y", "other 12;1;2"},
        // Keys, and mouse reports: never replies.
        {"Up", "\x1b[A", "none"},
        {"F3 with Ctrl in xterm (row 1)", "\x1b[1;5R", "none"},
        {"a kitty key", "\x1b[97;5u", "none"},
        {"an SGR mouse press", "\x1b[<0;1;1M", "none"},
        {"F1 (SS3)", "\x1bOP", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.bytes), c.reply) << c.name;
}

TEST(TerminalReplies, TermcapValuesAreDecoded) {
    std::vector<Token> t = TokensOf("\x1bP1+r544e=787465726d;524742\x1b\\");
    // Stops the test here, because the next line reads t[0].
    ASSERT_EQ(t.size(), 1u);
    Reply r = term::ReadReply(t[0]);
    // Names and values travel as hex pairs, so asking for "TN" finds the entry 544e. The "-"
    // stands for no value at all, which keeps a missing capability apart from one present with an
    // empty value, such as RGB.
    EXPECT_EQ(term::TermcapValue(r, "TN").value_or("-"), "xterm");
    EXPECT_EQ(term::TermcapValue(r, "RGB").value_or("-"), "") << "a boolean capability";
    EXPECT_FALSE(term::TermcapValue(r, "Co"));
    // This reply does name the capability asked for, but its leading 0 marks a refusal, so the
    // name alone must not count as having it.
    Reply unknown = term::ReadReply(TokensOf("\x1bP0+r436f\x1b\\")[0]);
    EXPECT_FALSE(term::TermcapValue(unknown, "Co")) << "a capability the terminal does not have";
}

} // namespace
