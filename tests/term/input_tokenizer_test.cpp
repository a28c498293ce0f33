// Terminal bytes in, tokens out, on a virtual clock.
#include "term/input_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using term::InputTokenizer;
using term::Token;

struct Read {
    // Milliseconds on the test's virtual clock, not real time. Reads in a list run in ascending
    // order, and several may share one time, which lets no wait run out between them.
    uint64_t at; // ms
    std::string bytes;
};

// One token as text: a character as itself ("^M" for a control code, "U+E9"
// beyond ASCII), "Alt+" before one that came after an ESC, "Esc",
// "CSI(marker|params|intermediates|final)", "SS3(params|final)",
// "OSC/DCS/APC/PM/SOS(body)", "Unfinished(intro)", "X10(bytes)".
std::string Describe(const Token& t) {
    std::string alt = t.alt ? "Alt+" : "";
    switch (t.kind) {
    case Token::Kind::Char:
        // Adding 64 turns a control code into its caret letter: 0x0D + 64 is 0x4D, so a carriage
        // return prints as "^M". DEL is 0x7F, fails both tests and prints as "U+7F".
        if (t.code < 0x20) return alt + "^" + char(t.code + 64);
        if (t.code < 0x7F) return alt + char(t.code);
        {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%X", t.code);
            return alt + hex;
        }
    case Token::Kind::Esc:
        return "Esc";
    case Token::Kind::Csi:
        // The bars are printed even around empty parts, so a value in the wrong field changes the
        // text: "ESC [ A" gives "CSI(|||A)" and "ESC [ 2 space q" gives "CSI(|2| |q)". A marker of
        // 0 means none and adds nothing.
        return alt + "CSI(" + (t.marker ? std::string(1, t.marker) : "") + "|" + t.params + "|" +
               t.intermediates + "|" + t.final + ")";
    case Token::Kind::Ss3:
        return alt + "SS3(" + t.params + "|" + t.final + ")";
    // An intro that is not one of the four compared here prints as SOS. The alt flag is not shown
    // for strings, unfinished sequences or X10 reports, so cases with those tokens do not check
    // it.
    case Token::Kind::String: {
        const char* name = t.intro == ']'   ? "OSC"
                           : t.intro == 'P' ? "DCS"
                           : t.intro == '_' ? "APC"
                           : t.intro == '^' ? "PM"
                                            : "SOS";
        return std::string(name) + "(" + t.body + ")";
    }
    case Token::Kind::Unfinished:
        return std::string("Unfinished(") + t.intro + ")";
    case Token::Kind::X10Mouse:
        return "X10(" + t.body + ")";
    }
    return "?";
}

// The tokens of the reads, the clock run on after the last until every
// wait is over.
std::string Tokens(const std::vector<Read>& reads,
                   int escTimeoutMs = InputTokenizer::kEscTimeoutMs) {
    InputTokenizer tok(escTimeoutMs);
    std::vector<Token> out;
    uint64_t now = 0;
    // A deadline of 0 means nothing is waiting. A deadline equal to the read's time still counts
    // as passed, so the timeout comes first. It is given the deadline itself as the time: for ESC
    // at 0 and "x" at 80 the Esc is settled before "x" is fed, while at 30 the ESC is still open
    // and the two join as Alt+x.
    for (const Read& r : reads) {
        // The host settles what is due before it reads again.
        if (tok.DeadlineMs() && tok.DeadlineMs() <= r.at) tok.Timeout(tok.DeadlineMs(), out);
        now = r.at;
        tok.Feed(r.bytes, now, out);
    }
    // Counted from the last read, this outlasts whichever wait that read left open, so a trailing
    // ESC or half sequence still becomes a token.
    tok.Timeout(now + InputTokenizer::kSequenceTimeoutMs, out);
    EXPECT_FALSE(tok.Pending()) << "still waiting after every wait ran out";
    std::string s;
    for (const Token& t : out)
        s += (s.empty() ? "" : " ") + Describe(t);
    return s;
}

struct Case {
    const char* name;
    std::vector<Read> reads;
    const char* tokens;
};

// The whole token text is compared, so a lost, extra or reordered token fails the case. EXPECT_EQ
// lets the remaining cases run, and the name tells which one failed.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.reads), c.tokens) << c.name;
}

TEST(InputTokenizer, CharactersAndEsc) {
    // In the broken character, C3 needs a continuation byte and gets "x", so C3 goes and "x"
    // stays; the stray A9 then goes too. The over-long bytes would decode to plain ASCII (C1 81 to
    // 0x41, E0 80 AF to 0x2F) but must give no character at all.
    Check({
        {"text and control codes", {{0, "a\r\x7f"}}, "a ^M U+7F"},
        {"UTF-8 put together",
         {{0, "\xc3\xa9\xe2\x96\x88\xf0\x9f\x98\x80"}},
         "U+E9 U+2588 U+1F600"},
        {"UTF-8 split over reads", {{0, "\xe2\x96"}, {5, "\x88"}}, "U+2588"},
        {"a broken character is dropped, the byte after it kept", {{0, "\xc3x\xa9y"}}, "x y"},
        {"an over-long form is no character", {{0, "\xc1\x81\xe0\x80\xafz"}}, "z"},
        {"a lone ESC is Esc once the wait is over", {{0, "\x1b"}}, "Esc"},
        {"ESC and a key in time is Alt with it", {{0, "\x1b"}, {30, "x"}}, "Alt+x"},
        {"ESC and a key late is Esc and the key", {{0, "\x1b"}, {80, "x"}}, "Esc x"},
        {"Alt with a character beyond ASCII", {{0, "\x1b\xc3\xa9"}}, "Alt+U+E9"},
        // Esc pressed twice is two Escs however close: in one read (tmux
        // passes both so within its escape-time), 20 ms apart, or later.
        {"ESC ESC in one read is Esc twice", {{0, "\x1b\x1b"}}, "Esc Esc"},
        {"ESC, then ESC 20 ms later, is Esc twice", {{0, "\x1b"}, {20, "\x1b"}}, "Esc Esc"},
        {"ESC, then ESC after the wait, is Esc twice", {{0, "\x1b"}, {100, "\x1b"}}, "Esc Esc"},
        {"four ESCs in one read are four Escs", {{0, "\x1b\x1b\x1b\x1b"}}, "Esc Esc Esc Esc"},
        {"ESC ESC and a key is Esc and Alt with the key", {{0, "\x1b\x1bx"}}, "Esc Alt+x"},
        {"ESC ESC and a lone ESC after the wait", {{0, "\x1b\x1b"}, {100, "\x1b"}}, "Esc Esc Esc"},
        {"ESC ESC [ A is rxvt's Alt with a cursor key",
         {{0, "\x1b\x1b[A\x1b\x1bOB"}},
         "Alt+CSI(|||A) Alt+SS3(|B)"},
    });
}

TEST(InputTokenizer, ControlSequences) {
    // A sequence that is malformed, cancelled or broken off by another byte leaves no token,
    // whereas one that runs out of time leaves Unfinished. "$" is an intermediate when "y" follows
    // it, but the final byte when the key stops there. The reads at 900 and 1100 ms hold the
    // sequence wait between those two times.
    Check({
        {"cursor keys, CSI and SS3",
         {{0, "\x1b[A\x1bOB\x1b[1;5C"}},
         "CSI(|||A) SS3(|B) CSI(|1;5||C)"},
        {"a private marker",
         {{0, "\x1b[?64;1;4c\x1b[<0;5;6m\x1b[>1;10;0c"}},
         "CSI(?|64;1;4||c) CSI(<|0;5;6||m) CSI(>|1;10;0||c)"},
        {"an intermediate", {{0, "\x1b[?1049;2$y\x1b[2 q"}}, "CSI(?|1049;2|$|y) CSI(|2| |q)"},
        {"kitty's sub-parameters", {{0, "\x1b[97;5:3u"}}, "CSI(|97;5:3||u)"},
        // rxvt's Shift+Home, then "n" typed: the "$" ends the key.
        {"rxvt's \"ESC [ n $\" ends at the $", {{0, "\x1b[7$"}, {300, "n"}}, "CSI(|7||$) n"},
        {"rxvt's ^ and @ finals", {{0, "\x1b[5^\x1b[6@"}}, "CSI(|5||^) CSI(|6||@)"},
        {"rxvt's arrows with Shift and Ctrl", {{0, "\x1b[a\x1bOd"}}, "CSI(|||a) SS3(|d)"},
        {"an X10 mouse report takes three bytes", {{0, "\x1b[M !!x"}}, "X10( !!) x"},
        {"a parameter after an intermediate is malformed", {{0, "\x1b[1 1qx"}}, "x"},
        {"a control code breaks a sequence and is kept", {{0, "\x1b[1\rx"}}, "^M x"},
        {"CAN cancels a sequence", {{0, "\x1b[1\x18x"}}, "x"},
        {"ESC in a sequence starts afresh", {{0, "\x1b[1\x1b[B"}}, "CSI(|||B)"},
        {"ESC and [ apart, in time", {{0, "\x1b"}, {40, "[A"}}, "CSI(|||A)"},
        {"the rest may take up to the sequence time", {{0, "\x1b["}, {900, "B"}}, "CSI(|||B)"},
        {"one that never ends is Unfinished", {{0, "\x1b[<0;12"}}, "Unfinished([)"},
        {"after the sequence time, what comes is new",
         {{0, "\x1bO"}, {1100, "y"}},
         "Unfinished(O) y"},
    });
}

TEST(InputTokenizer, ControlStrings) {
    // In the split DCS the ESC of its terminator arrives at 300 and the backslash at 600, far
    // beyond the wait for a lone ESC, so an ESC inside a string must not be settled as the Esc
    // key. An intro becomes Alt with its key when no body byte follows it; with one, as in "ESC ]
    // x", it is a string and can end as Unfinished.
    Check({
        {"OSC ended by ST and by BEL",
         {{0, "\x1b]11;rgb:0/0/0\x1b\\\x1b]0;t\a"}},
         "OSC(11;rgb:0/0/0) OSC(0;t)"},
        {"DCS, APC, PM, SOS",
         {{0, "\x1bP1$r2 q\x1b\\\x1b_Gi=31;OK\x1b\\\x1b^p\x1b\\\x1bXs\x1b\\"}},
         "DCS(1$r2 q) APC(Gi=31;OK) PM(p) SOS(s)"},
        {"split over reads", {{0, "\x1bP1$r2 "}, {300, "q\x1b"}, {600, "\\x"}}, "DCS(1$r2 q) x"},
        {"CAN cancels one", {{0, "\x1b]0;title\x18x"}}, "x"},
        {"ESC and anything but \\ cuts one", {{0, "\x1b]0;tit\x1b[A"}}, "CSI(|||A)"},
        // Typed: Alt+Shift+P, Alt+], Alt+_, Alt+Shift+X, Alt+^, each alone.
        {"a string intro alone is Alt with its key",
         {{0, "\x1bP"}, {100, "\x1b]"}, {200, "\x1b_"}, {300, "\x1bX"}, {400, "\x1b^"}},
         "Alt+P Alt+] Alt+_ Alt+X Alt+^"},
        {"a string that never ends is Unfinished", {{0, "\x1bPa"}, {100, "b"}}, "Unfinished(P)"},
        {"after it, keys are keys again", {{0, "\x1b]x"}, {1100, "y"}}, "Unfinished(]) y"},
    });
}

TEST(InputTokenizer, LimitsKeepTheWorkLinear) {
    // A megabyte that never ends would be quadratic if rescanned per read.
    std::string params;
    // This makes 1,000,000 bytes, fed below in 245 reads of up to 4096 bytes. All are at time 0,
    // so it is the length and not a timeout that drops the sequence. The "m" still ends it and is
    // swallowed, which leaves just "x".
    for (int i = 0; i < 500000; ++i)
        params += "1;";
    std::vector<Read> reads{{0, "\x1b["}};
    for (size_t i = 0; i < params.size(); i += 4096)
        reads.push_back({0, params.substr(i, 4096)});
    reads.push_back({0, "mx"});
    EXPECT_EQ(Tokens(reads), "x") << "an over-long CSI is dropped";
    // Just under the limit is still a sequence.
    std::string mods(InputTokenizer::kMaxSequence - 1, '0');
    // The zeros and the "1" make kMaxSequence parameter bytes, and all of them must come back in
    // the token.
    EXPECT_EQ(Tokens({{0, "\x1b[" + mods + "1A"}}), "CSI(|" + mods + "1||A)");
    // A string is cut at its limit and still ends where it ends.
    std::string body(InputTokenizer::kMaxString, 'b');
    // The body fills the limit exactly, so the megabyte after it is discarded up to the BEL. None
    // of it may come out as typed keys, and "y" is a key again.
    EXPECT_EQ(Tokens({{0, "\x1b]" + body + params + "\ay"}}), "OSC(" + body + ") y");
}

TEST(InputTokenizer, EscWaitsLongerOverSsh) {
    // 120 ms lies between the two waits: the default has run out by then, the SSH one has not, so
    // the same bytes give different tokens.
    std::vector<Read> reads = {{0, "\x1b"}, {120, "1"}};
    EXPECT_EQ(Tokens(reads, InputTokenizer::kEscTimeoutMs), "Esc 1");
    EXPECT_EQ(Tokens(reads, InputTokenizer::kEscTimeoutSshMs), "Alt+1");
}

TEST(InputTokenizer, DeadlinesAreTheWaits) {
    InputTokenizer tok;
    std::vector<Token> out;
    tok.Feed("\x1b", 100, out);
    // Deadlines are absolute times on the caller's clock: the time passed to Feed plus the wait.
    EXPECT_EQ(tok.DeadlineMs(), 100u + InputTokenizer::kEscTimeoutMs);
    tok.Timeout(100 + InputTokenizer::kEscTimeoutMs - 1, out);
    EXPECT_TRUE(out.empty()) << "Esc taken before its time";
    tok.Feed("[", 120, out);
    // The "[" turns the lone ESC into a sequence, which replaces the short wait with the long one,
    // counted from this read at 120 and not from the ESC at 100.
    EXPECT_EQ(tok.DeadlineMs(), 120u + InputTokenizer::kSequenceTimeoutMs);
    tok.Feed("A", 130, out);
    // The final byte completes the key at once, so nothing is left to wait for and the deadline
    // returns to 0. The single token below shows that no separate Esc was given out.
    EXPECT_EQ(tok.DeadlineMs(), 0u);
    EXPECT_FALSE(tok.Pending());
    ASSERT_EQ(out.size(), 1u);
}

TEST(InputTokenizer, ParameterNumbers) {
    // Fields are split at ";" and counted from 0, and ":" splits a field into sub-fields. In
    // "1;5:3" field 1 is "5:3": Number takes its first part, 5, and Sub with index 1 takes 3.
    EXPECT_EQ(term::Number("1;5:3", 0), 1);
    EXPECT_EQ(term::Number("1;5:3", 1), 5);
    EXPECT_EQ(term::Sub("1;5:3", 1, 1), 3);
    EXPECT_EQ(term::Sub("1;5:3", 0, 1), -1) << "no sub-field in the first";
    // The third argument is what an empty field yields; here field 1 of "1;;3" is empty, so the
    // result is 7.
    EXPECT_EQ(term::Number("1;;3", 1, 7), 7) << "an empty field";
    EXPECT_EQ(term::Number("1", 4), -1) << "past the last";
    // Fourteen nines do not fit a 32-bit int, so the value stops at ten million.
    EXPECT_EQ(term::Number("99999999999999", 0), 10000000) << "capped, not overflowed";
    EXPECT_EQ(term::FieldCount("2;0;720;900"), 4u);
    // Digits, ";" and ":" count as numeric; the "$" in the next check does not.
    EXPECT_TRUE(term::NumericParams("97:65;3"));
    EXPECT_FALSE(term::NumericParams("1$"));
}

} // namespace
