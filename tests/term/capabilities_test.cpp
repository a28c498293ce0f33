// The terminal kit's capability rule and the answers it reads, for the
// answers measured from real terminals and their near misses. Both
// programs decide with these functions, so one table covers both.
#include "term/capabilities.h"
#include "term/tty.h"

#include <gtest/gtest.h>

namespace {

using namespace term;

TEST(ColourReadBack, EachFormOfTheAnswerIsRead) {
    struct Case {
        const char* answer; // DECRQSS body, between ESC P and ESC backslash
        ReadBack read;
    } cases[] = {
        {"1$r0;48:2::1:2:3m", ReadBack::True}, // xterm 379
        {"1$r48:2:1:2:3m", ReadBack::True},    // kitty 0.26, libvterm
        {"1$r48;2;1;2;3m", ReadBack::True},    // semicolons
        {"1$r0;48;2;1;2;3m", ReadBack::True},
        {"1$r48:2:0:1:2:3m", ReadBack::True}, // with a colour space id
        {"1$r0;1;48;2;1;2;3m", ReadBack::True},
        {"1$r0;48;5;16m", ReadBack::Indexed256}, // mlterm 3.9: the nearest of 256
        {"1$r48:5:16m", ReadBack::Indexed256},
        {"1$r0m", ReadBack::None},           // the colour was dropped
        {"1$r0;44m", ReadBack::None},        // one of 8
        {"1$r48:2::1:2:4m", ReadBack::None}, // another colour
        {"1$r48;2;1;2;4m", ReadBack::None},
        {"1$r38:2::1:2:3m", ReadBack::None}, // a foreground
        {"1$r38;2;1;2;3m", ReadBack::None},
        {"1$r38;5;48;2;1;2;3m", ReadBack::None}, // 48 a colour index, then dim, bold, italic
        {"1$r38;2;9;9;9;48;2;1;2;3m", ReadBack::True},
        {"0$rm", ReadBack::None},         // request not known
        {"1$r48;2;1;2m", ReadBack::None}, // cut short
        {"1$r48;5m", ReadBack::None},
        {"1$r48;2;1;2;3", ReadBack::None}, // no final m
        {"1$r2 q", ReadBack::None},        // another question's answer
        {"", ReadBack::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(ReadBackIn(c.answer)), int(c.read)) << c.answer;
}

TEST(CursorStyle, FromItsAnswer) {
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

TEST(CharsetAnswer, FromTheCursorPositionAfterTheUtf8Character) {
    struct Case {
        const char* answer; // CSI parameters before the R
        Charset set;
    } cases[] = {
        {"2;2", Charset::Utf8},     // both bytes made one character
        {"2;3", Charset::EightBit}, // one cell a byte: xterm in 8-bit mode
        {"2;1", Charset::Unknown},  {"2;4", Charset::Unknown},
        {"3;3", Charset::Unknown}, // not the row written on
        {"2", Charset::Unknown},    {"2;3;1", Charset::Unknown},
        {"", Charset::Unknown},     {"?2;3", Charset::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(CharsetIn(c.answer)), int(c.set)) << c.answer;
}

TEST(WindowSizeAnswer, FromTheCursorPositionAtTheFarCorner) {
    struct Case {
        const char* answer;
        int cols, rows;
    } cases[] = {
        {"50;80", 80, 50}, {"24;132", 132, 24}, {"999;999", 999, 999}, {"0;80", 0, 0},
        {"50;0", 0, 0},    {"50", 0, 0},        {"50;80;1", 0, 0},     {"?50;80", 0, 0},
        {"", 0, 0},        {";", 0, 0},         {"99999;80", 0, 0},
    };
    for (const Case& c : cases) {
        WindowSize s = SizeFromPosition(c.answer);
        EXPECT_EQ(s.cols, c.cols) << c.answer;
        EXPECT_EQ(s.rows, c.rows) << c.answer;
        EXPECT_EQ(s.Known(), c.cols > 0) << c.answer;
    }
}

Environment Env(const char* term, const char* colorterm = "") {
    Environment e;
    e.term = term;
    e.colorterm = colorterm;
    return e;
}

TEST(CapabilityRule, ColourDepthFromTheEnvironmentAndTheAnswer) {
    struct Case {
        Environment env;
        ReadBack answer;
        ColourDepth depth;
    } cases[] = {
        {Env("xterm-256color", "truecolor"), ReadBack::None, ColourDepth::True},
        {Env("xterm", "24bit"), ReadBack::None, ColourDepth::True},
        {Env("xterm-direct"), ReadBack::None, ColourDepth::True},
        {Env("kitty-direct"), ReadBack::None, ColourDepth::True},
        {Env("xterm-256color"), ReadBack::None, ColourDepth::Indexed256},
        {Env("tmux-256color"), ReadBack::None, ColourDepth::Indexed256},
        {Env("rxvt-unicode-256color"), ReadBack::None, ColourDepth::Indexed256},
        {Env("xterm"), ReadBack::None, ColourDepth::Ansi16},
        {Env("linux"), ReadBack::None, ColourDepth::Ansi16},
        {Env(""), ReadBack::None, ColourDepth::Ansi16},
        {Env("xterm"), ReadBack::True, ColourDepth::True},
        {Env("xterm-256color"), ReadBack::True, ColourDepth::True},
        // mlterm names itself so and reads a 24-bit colour back as 48;5;16.
        {Env("mlterm"), ReadBack::Indexed256, ColourDepth::Indexed256},
        // An answer adds; it never takes away what the environment says.
        {Env("xterm", "truecolor"), ReadBack::Indexed256, ColourDepth::True},
        {Env("xterm-256color"), ReadBack::Indexed256, ColourDepth::Indexed256},
    };
    for (const Case& c : cases) {
        Answers a;
        a.colour = c.answer;
        EXPECT_EQ(int(Decide(c.env, a).depth), int(c.depth))
            << c.env.term << " " << c.env.colorterm << " answer " << int(c.answer);
        if (c.answer == ReadBack::None) {
            EXPECT_EQ(int(DepthFromEnvironment(c.env)), int(c.depth)) << c.env.term;
        }
    }
}

TEST(CapabilityRule, OneByteACellOnlyWhereTheLocaleIsNotUtf8AndTheTerminalDoesNotSayItIs) {
    struct Case {
        bool utf8Locale;
        Charset answer;
        bool oneByte;
    } cases[] = {
        {true, Charset::Unknown, false}, // a UTF-8 locale is trusted
        {true, Charset::EightBit, false},
        {false, Charset::Utf8, false},    // LANG=C on a UTF-8 terminal
        {false, Charset::EightBit, true}, // an 8-bit terminal
        {false, Charset::Unknown, true},  // no answer: the locale's word
    };
    for (const Case& c : cases) {
        Environment e = Env("xterm");
        e.utf8Locale = c.utf8Locale;
        Answers a;
        a.charset = c.answer;
        EXPECT_EQ(Decide(e, a).oneByteCells, c.oneByte)
            << "UTF-8 locale " << c.utf8Locale << ", answer " << int(c.answer);
    }
}

TEST(CapabilityRule, NoMouseReportsInsideGnuScreen) {
    struct Case {
        const char* term;
        bool sty, tmux, mouse;
    } cases[] = {
        {"screen", false, false, false}, // GNU screen's own TERM
        {"screen.xterm-256color", false, false, false},
        {"xterm-256color", true, false, false}, // STY: inside screen whatever TERM says
        {"screen", false, true, true},          // tmux names itself screen too
        {"tmux-256color", false, true, true},
        {"xterm-256color", false, false, true},
    };
    for (const Case& c : cases) {
        Environment e = Env(c.term);
        e.screen = c.sty;
        e.tmux = c.tmux;
        EXPECT_EQ(Decide(e, {}).mouse, c.mouse) << c.term << " STY " << c.sty << " TMUX " << c.tmux;
    }
}

// DECRPM's value for mode 2026 (as measured: foot 2; xterm, mlterm,
// rxvt-unicode and libvterm 0; konsole, alacritty, tmux, GNU screen no
// answer).
TEST(CapabilityRule, SynchronizedUpdatesOnlyWhereTheTerminalSaysItHoldsThem) {
    struct Case {
        int answer;
        bool ssh;
        SyncFrames sync;
    } cases[] =
        {
            {0, false, SyncFrames::None}, // not known, or no answer
            {1, false, SyncFrames::Large}, {2, false, SyncFrames::Large},
            {3, false, SyncFrames::None},  {4, false, SyncFrames::None},
            {2, true, SyncFrames::Every}, // over SSH writes are joined and cut again
            {0, true, SyncFrames::None},
        };
    for (const Case& c : cases) {
        Environment e = Env("xterm-256color");
        e.ssh = c.ssh;
        Answers a;
        a.syncUpdate = c.answer;
        EXPECT_EQ(int(Decide(e, a).sync), int(c.sync)) << "answer " << c.answer << " ssh " << c.ssh;
    }
}

// The scroll question's answer: the row the cursor ends on after RI, LF,
// LF, RI, RI from the top of a region of rows 2-3; only a terminal whose
// region scrolls both ways gets the writer's scrolls.
TEST(ScrollAnswer, OnlyTheRowOfARegionThatScrollsBothWaysCounts) {
    struct Case {
        const char* cpr;
        bool scroll;
    } cases[] = {
        {"2;1", true},  // xterm, tmux, GNU screen, libvterm
        {"1;1", false}, // the region not kept: RI and LF moved the cursor
        {"3;1", false}, // RI not carried out
        {"2;2", false}, {"02;1", true}, {"2", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollIn(c.cpr), c.scroll) << c.cpr;
        Answers a;
        a.scroll = ScrollIn(c.cpr);
        EXPECT_EQ(Decide(Environment{}, a).scroll, c.scroll) << c.cpr;
    }
}

// The repeat question's answer: the column after a box line repeated
// twice and an X repeated four times (docs/TERMINALS.md, "Repeat").
TEST(RepeatAnswer, TheColumnSaysWhichGlyphsRepeat) {
    struct Case {
        const char* cpr;
        Repeat repeat;
    } cases[] = {
        {"2;9", Repeat::Any},   // xterm, konsole, mlterm, alacritty, foot, kitty, libvterm
        {"2;7", Repeat::Ascii}, // tmux 3.3a
        {"2;3", Repeat::None},  // rxvt-unicode, GNU screen, mosh
        {"2;5", Repeat::None},  // the box line repeated, the X not: nothing to trust
        {"2;4", Repeat::None},  // a box line two cells wide
        {"2;8", Repeat::None},  // two cells wide and repeated
        {"1;9", Repeat::None},  // another row: not this question's answer
        {"2;09", Repeat::Any},  // a leading zero
        {"2", Repeat::None},    // cut short
        {"", Repeat::None},     // empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(RepeatIn(c.cpr)), int(c.repeat)) << c.cpr;
}

// Every terminal of docs/TERMINALS.md, as it starts the programs (its TERM,
// COLORTERM, TMUX or STY, what its terminfo entry says) and as it answered
// the questions, against everything the rule decides for it.
TEST(CapabilityRule, EachTerminalGetsWhatItShowed) {
    struct Row {
        const char* terminal;
        const char* term;
        const char* colorterm;
        bool tmux, sty, bce;
        // Answers.
        ReadBack colour;
        Repeat repeatAnswer;
        int sync;
        bool sixel, kittyGraphics;
        // What it gets.
        ColourDepth depth;
        Repeat repeat;
        bool colourErase, mouse;
        SyncFrames frames;
        bool drawingQuestions;
        Pictures pictures;
    };
    using D = ColourDepth;
    using R = Repeat;
    using P = Pictures;
    using S = SyncFrames;
    const Row rows[] = {
        {"xterm 379 (vt340)", "xterm", "", false, false, true, ReadBack::True, R::Any, 0, true,
         false, D::True, R::Any, true, true, S::None, true, P::Sixel},
        {"konsole 22.12", "xterm-256color", "truecolor", false, false, true, ReadBack::None, R::Any,
         -1, true, true, D::True, R::Any, true, true, S::None, true, P::Kitty},
        {"mlterm 3.9", "mlterm", "", false, false, true, ReadBack::Indexed256, R::Any, 0, true,
         false, D::Indexed256, R::Any, true, true, S::None, true, P::Sixel},
        {"alacritty 0.11", "alacritty", "truecolor", false, false, true, ReadBack::None, R::Any, -1,
         false, false, D::True, R::Any, true, true, S::None, true, P::Blocks},
        {"rxvt-unicode 9.30", "rxvt-unicode-256color", "", false, false, true, ReadBack::None,
         R::None, 0, false, false, D::Indexed256, R::None, true, true, S::None, true, P::Blocks},
        {"foot 1.13", "foot", "truecolor", false, false, true, ReadBack::True, R::Any, 2, true,
         false, D::True, R::Any, true, true, S::Large, true, P::Sixel},
        {"kitty 0.26", "xterm-kitty", "truecolor", false, false, false, ReadBack::True, R::Any, -1,
         false, true, D::True, R::Any, true, true, S::None, true, P::Kitty},
        {"GNU screen 4.9", "screen", "", false, true, false, ReadBack::None, R::None, -1, false,
         false, D::Ansi16, R::None, false, false, S::None, false, P::Blocks},
        {"tmux 3.3a", "tmux-256color", "", true, false, false, ReadBack::None, R::Ascii, -1, false,
         false, D::Indexed256, R::Ascii, true, true, S::None, false, P::Blocks},
        {"tmux 3.3a, TERM=screen", "screen", "", true, false, false, ReadBack::None, R::Ascii, -1,
         false, false, D::Ansi16, R::Ascii, true, true, S::None, false, P::Blocks},
        // In sixel xterm, though the answers come from it: the images go
        // to tmux, which drops them.
        {"tmux in xterm (vt340)", "tmux-256color", "", true, false, false, ReadBack::None, R::Ascii,
         -1, true, false, D::Indexed256, R::Ascii, true, true, S::None, false, P::Blocks},
        {"mosh 1.4", "xterm-256color", "", false, false, true, ReadBack::None, R::None, -1, false,
         false, D::Indexed256, R::None, true, true, S::None, true, P::Blocks},
        {"over SSH from a window of screen", "screen-256color", "", false, false, false,
         ReadBack::None, R::None, -1, false, false, D::Indexed256, R::None, false, false, S::None,
         false, P::Blocks},
        {"a terminal without an entry that answers nothing", "unknown-terminal", "", false, false,
         false, ReadBack::None, R::None, -1, false, false, D::Ansi16, R::None, false, true, S::None,
         true, P::Blocks},
    };
    for (const Row& r : rows) {
        Environment e = Env(r.term, r.colorterm);
        e.tmux = r.tmux;
        e.screen = r.sty;
        e.entryKnown = std::string_view(r.term) != "unknown-terminal";
        e.entryBce = r.bce;
        Answers a;
        a.attributes = true;
        a.colour = r.colour;
        a.repeat = r.repeatAnswer;
        a.syncUpdate = r.sync < 0 ? 0 : r.sync;
        a.sixel = r.sixel;
        a.kittyGraphics = r.kittyGraphics;
        Capabilities c = Decide(e, a);
        EXPECT_EQ(int(c.depth), int(r.depth)) << r.terminal;
        EXPECT_EQ(int(c.repeat), int(r.repeat)) << r.terminal;
        EXPECT_EQ(c.colourErase, r.colourErase) << r.terminal;
        EXPECT_EQ(c.mouse, r.mouse) << r.terminal;
        EXPECT_EQ(int(c.sync), int(r.frames)) << r.terminal;
        EXPECT_EQ(c.drawingQuestions, r.drawingQuestions) << r.terminal;
        EXPECT_EQ(int(c.pictures), int(r.pictures)) << r.terminal;
        EXPECT_FALSE(c.oneByteCells) << r.terminal;
    }
}

// Before any answer, and where the terminal answered nothing at all: no
// repeat, no second round; and one byte a cell never repeats, whatever the
// repeat question's column said (its glyph is UTF-8).
TEST(CapabilityRule, NoAnswerProvesNothing) {
    Environment xterm = Env("xterm-256color", "truecolor");
    xterm.entryKnown = xterm.entryBce = true;
    Capabilities before = Decide(xterm, {});
    EXPECT_EQ(int(before.repeat), int(Repeat::None));
    EXPECT_FALSE(before.drawingQuestions);
    EXPECT_EQ(int(before.pictures), int(Pictures::Blocks));
    Environment c = xterm;
    c.utf8Locale = false;
    Answers a;
    a.attributes = true;
    a.repeat = Repeat::Any;
    a.charset = Charset::EightBit;
    EXPECT_EQ(int(Decide(c, a).repeat), int(Repeat::None));
    a.charset = Charset::Utf8; // LANG=C on a UTF-8 terminal
    EXPECT_EQ(int(Decide(c, a).repeat), int(Repeat::Any));
}

// The Linux console's own colour and glyph rule, by its TERM only (it
// answers no question that would tell it apart).
TEST(CapabilityRule, TheLinuxConsoleIsKnownByItsTerm) {
    for (const char* t : {"linux", "linux-16color"})
        EXPECT_TRUE(Decide(Env(t), {}).linuxConsole) << t;
    for (const char* t : {"xterm", "screen.linux", "tmux-256color", ""})
        EXPECT_FALSE(Decide(Env(t), {}).linuxConsole) << t;
    EXPECT_EQ(int(Decide(Env("linux"), {}).depth), int(ColourDepth::Ansi16));
}

TEST(CapabilityRule, AnswersAndTheEscTimeAreLongerOverSsh) {
    Environment local = Env("xterm"), remote = Env("xterm");
    remote.ssh = true;
    EXPECT_EQ(ProbeTimeoutMs(local), 300);
    EXPECT_EQ(ProbeTimeoutMs(remote), 1000);
    EXPECT_EQ(EscTimeoutMs(local), 50);
    EXPECT_EQ(EscTimeoutMs(remote), 200);
}

} // namespace
