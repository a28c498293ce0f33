// The reader in a real terminal as a terminal and a shell treat it: keys
// with Alt, replies and sequences that come apart, signals and job control,
// and what is left of the terminal afterwards.
#include "tests/e2e/terminal/common.h"
#include "term/capabilities.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

TEST(TerminalInput, AltKeysAndTerminalRepliesDoNotEndTheReader) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    // Each arrives as ESC and more in one read, never as a lone Esc.
    for (std::string_view bytes : {
             "\x1b"
             "1",                                // Alt+1
             "\x1b!",                            // Alt+Shift+1
             "\x1b ",                            // Alt+Space
             "\x1b\r",                           // Alt+Enter, or tmux's quick Esc, Enter
             "\x1b\x7f",                         // Alt+Backspace
             "\x1b]11;rgb:0000/0000/0000\x1b\\", // an OSC reply
             "\x1bP1$r0m\x1b\\",                 // a DCS reply
             "\x1b_Gi=31;OK\x1b\\",              // an APC reply
             "\x1b[?2;0;720;900S",               // foot's sixel geometry
             "\x1b[?1;3;0S",                     // mlterm's
             "\x1b[=1;2c",                       // any reply with a private marker
             "\x1b[57414;1:3u",                  // a kitty keypad Enter's release
         }) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        t.Write(bytes);
        ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 600ms));
    }
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
}

// A slow link: the bytes of one report or key come apart.
TEST(TerminalInput, ASequenceThatComesApartDoesNotEndTheReader) {
    struct Case {
        const char* name;
        std::string first, rest;
        std::chrono::milliseconds gap;
        bool overSsh;
    };
    const Case cases[] = {
        {"a mouse report split 60 ms apart", "\x1b[<35;50;30", "M", 60ms, false},
        {"an arrow split 60 ms after ESC [", "\x1b[", "B", 60ms, false},
        {"an arrow split 120 ms after ESC, over SSH", "\x1b", "[A", 120ms, true},
    };
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        if (c.overSsh) o.env.push_back({"SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22"});
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t));
        t.Write(c.first);
        // The gap itself is what is tested: the terminal sends the rest later.
        std::this_thread::sleep_for(c.gap);
        t.Write(c.rest);
        ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 600ms));
        t.Write(keys::kEsc);
        EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    });
}

// kill %1 of a job stopped with Ctrl+Z, then SIGCONT (which bash sends by
// itself after TERM and HUP): the reader, which gave the terminal back when
// it stopped and is not in the foreground, ends at once without writing
// anything. The shell asks for the job's end until it sees it (a bounded
// while: wait returns at once while the job still counts as stopped).
TEST(TerminalSignals, AStoppedReaderEndsAtOnceOnKillWritingNothing) {
    struct Case {
        const char* signal;
        int status;
    };
    for (const Case& c :
         {Case{"TERM", 128 + SIGTERM}, Case{"HUP", 128 + SIGHUP}, Case{"INT", 128 + SIGINT}}) {
        SCOPED_TRACE(c.signal);
        Terminal t(UnderShell(std::string("\"$0\"; echo \"stopped: $?\"; kill -") + c.signal +
                              " %1; kill -CONT %1; for i in $(seq 500); do wait %1; s=$?; "
                              "[ $s -ne 148 ] && break; sleep 0.01; done; echo \"ended: $s\""));
        ASSERT_TRUE(ToTheMenuScreen(t));
        t.Write("\x1a");
        const std::string stopped = "stopped: 148"; // 128 + SIGTSTP
        const std::string ended = "ended: " + std::to_string(c.status);
        ASSERT_TRUE(t.WaitFor([&] { return t.Output().find(ended) != std::string::npos; },
                              "the killed job's end"));
        size_t from = t.Output().find(stopped), to = t.Output().find(ended);
        ASSERT_NE(from, std::string::npos) << t.Dump();
        std::string between = t.Output().substr(from, to - from);
        EXPECT_EQ(between.find('\x1b'), std::string::npos)
            << "written after the stop: " << testing::PrintToString(between);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        EXPECT_FALSE(t.AltScreen()) << t.Dump();
        EXPECT_TRUE(t.CursorVisible());
        EXPECT_EQ(t.MouseMode(), 0);
    }
}

// Whether the reader waits on the terminal, which is full: in write(), or
// polling its output alone for room.
bool WaitingOnAFullTerminal(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, nfds;
    f >> number >> fds >> nfds;
    if (number == SYS_write) return true;
#ifdef SYS_poll
    if (number == SYS_poll) return nfds == "0x1";
#endif
    return number == SYS_ppoll && nfds == "0x1";
}

// Nothing is read from the terminal from the title prompt on, so the menu
// screen's frames, and those of the menu switches typed ahead, fill it and
// the reader waits in the middle of writing one.
::testing::AssertionResult FillTheTerminal(Terminal& t) {
    if (auto r = AtTitlePrompt(t); !r) return r;
    t.Write("Y");
    // Enough switches that the frames fill it without the menu screen's
    // idle animation, whatever its scrolls save.
    for (int i = 0; i < 40; ++i)
        t.Write("\x1b[C");
    auto until = std::chrono::steady_clock::now() + kTimeout;
    while (!WaitingOnAFullTerminal(t.pid()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    if (!WaitingOnAFullTerminal(t.pid()))
        return ::testing::AssertionFailure() << "the reader never waited in the middle of a frame";
    return ::testing::AssertionSuccess();
}

// A terminal that answers the reader's questions is not written more than
// it has read (Stalled, TheNewestFrameOnceTheTerminalReads); these fill one
// that never answers.
Options Unacknowledging() {
    Options o = Reader();
    o.answersAttributes = false;
    return o;
}

TEST(TerminalSignals, ASignalMidFrameEndsTheSynchronizedUpdate) {
    Terminal t(Unacknowledging());
    ASSERT_TRUE(FillTheTerminal(t));
    t.Signal(SIGTERM);
    EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(SIGTERM)) << t.Dump();
    const std::string& out = t.Output();
    size_t begun = out.rfind("\x1b[?2026h");
    ASSERT_NE(begun, std::string::npos);
    size_t ended = out.find("\x1b[?2026l", begun), left = out.find("\x1b[?1049l", begun);
    EXPECT_NE(ended, std::string::npos) << "the frame's synchronized update was never ended";
    EXPECT_LT(ended, left) << "the synchronized update ended only after the screen was left";
    ExpectModesGivenBack(out);
}

// A terminal that never reads again (a stalled client, a frozen window):
// every write gives up after its deadline, the restore's too, so a signal
// that ends the reader ends it.
TEST(TerminalSignals, ATerminalThatStopsReadingCannotKeepTheReaderFromEnding) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Terminal t(Unacknowledging());
        ASSERT_TRUE(FillTheTerminal(t));
        t.Signal(sig);
        std::ifstream waiting("/proc/" + std::to_string(t.pid()) + "/syscall");
        std::string syscall;
        std::getline(waiting, syscall);
        EXPECT_EQ(t.WaitExitUnread(), ExitStatus::Signalled(sig)) << "in " << syscall;
    }
}

// A terminal that says it holds synchronized updates back gets one around
// each frame too large for one read (the menu screen), none around a small
// one (a highlight move), but over SSH around every frame; a terminal that
// does not say so gets none. All show the same screen.
TEST(TerminalOutput, SynchronizedUpdatesOnlyWhereTheTerminalHoldsThemAndAFrameCouldTear) {
    struct Case {
        const char* what;
        bool holds, ssh;
        bool largeWrapped, smallWrapped;
    };
    const Case cases[] = {
        {"the terminal holds updates", true, false, true, false},
        {"the terminal does not", false, false, false, false},
        {"the terminal holds updates, over SSH", true, true, true, true},
    };
    std::vector<std::string> screens;
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        o.synchronizedUpdate = c.holds;
        if (c.ssh) o.env = {{"SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22"}};
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t));
        EXPECT_EQ(t.Output().find("\x1b[?2026h") != std::string::npos, c.largeWrapped);
        ASSERT_TRUE(t.WaitForText("Our Humble Beginning"));
        auto look = [&](int y) {
            std::string s;
            for (int x = 1; x <= t.cols(); ++x) {
                Cell cell = t.CellAt(x, y);
                s += cell.text + std::to_string(cell.fg.hex()) + "/" +
                     std::to_string(cell.bg.hex()) + " ";
            }
            return s;
        };
        const int row = t.FindRow("Our Humble Beginning");
        const std::string before = look(row);
        size_t from = t.Output().size();
        t.Write(keys::kDown);
        ASSERT_TRUE(t.WaitFor([&] { return look(row) != before; },
                              "the highlight moved off the first entry"));
        std::string_view move = std::string_view(t.Output()).substr(from);
        if (c.smallWrapped) {
            EXPECT_EQ(move.substr(0, 8), "\x1b[?2026h") << testing::PrintToString(move);
        } else {
            EXPECT_EQ(move.find("\x1b[?2026"), std::string::npos) << testing::PrintToString(move);
        }
        std::string screen;
        for (int y = 1; y <= t.rows(); ++y)
            screen += look(y) + "\n";
        screens.push_back(screen);
    });
    for (const std::string& screen : screens)
        EXPECT_EQ(screen, screens.front());
}

// The terminal took the size the reader asked for; every way out asks for
// the old size again.
TEST(TerminalSignals, EveryWayOutGivesBackTheWindowSize) {
    struct Case {
        const char* name;
        std::function<void(Terminal&)> leave;
        ExitStatus status;
    };
    const Case cases[] = {
        {"Esc",
         [](Terminal& t) {
             t.Write(keys::kEsc);
             PassClosingPicture(t);
         },
         ExitStatus::Exited(0)},
        {"Ctrl+C", [](Terminal& t) { t.Write(keys::kCtrlC); }, ExitStatus::Signalled(SIGINT)},
        {"SIGTERM", [](Terminal& t) { t.Signal(SIGTERM); }, ExitStatus::Signalled(SIGTERM)},
        {"SIGHUP", [](Terminal& t) { t.Signal(SIGHUP); }, ExitStatus::Signalled(SIGHUP)},
    };
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        o.rows = 40;
        Terminal t(o);
        ASSERT_TRUE(t.WaitForText("Yer' Choice:"));
        t.Write("Y");
        ASSERT_TRUE(
            t.WaitFor([&] { return t.Output().find("\x1b[8;50;100t") != std::string::npos; },
                      "the request for 50 rows"));
        t.Resize(100, 50); // as a terminal that allows it does
        ASSERT_TRUE(t.WaitForText("Press ESC to QUIT"));
        size_t mark = t.Output().size();
        c.leave(t);
        EXPECT_EQ(t.WaitExit(), c.status) << t.Dump();
        EXPECT_NE(t.Output().find("\x1b[8;40;100t", mark), std::string::npos)
            << "the old size, 100 x 40, was not asked for again";
    });
}

// The last cursor style (DECSCUSR, "CSI n SP q") set in a stretch of output.
int LastCursorStyle(const std::string& out) {
    for (size_t i = out.size(); i-- > 0;) {
        if (out.compare(i, 2, "\x1b[") != 0) continue;
        size_t j = i + 2;
        while (j < out.size() && isdigit(uint8_t(out[j])))
            ++j;
        if (out.compare(j, 2, " q") == 0) return j == i + 2 ? 0 : std::stoi(out.substr(i + 2));
    }
    return -1;
}

TEST(TerminalGivenBack, TheCursorStyleTheTerminalAnsweredIsPutBack) {
    // libvterm answers DECRQSS with style 1, a blinking block.
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the terminal answers" : "no answer");
        Options o = Reader();
        o.answersStatusRequests = answers;
        Terminal t(o);
        ASSERT_TRUE(AtTitlePrompt(t));
        t.Write("N");
        ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        EXPECT_EQ(LastCursorStyle(t.Output()), answers ? 1 : 0);
    }
}

TEST(TerminalGivenBack, TextInTheNormalColoursTakesTheTerminalsOwn) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    t.Write(keys::kEsc);
    ASSERT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    ASSERT_EQ(t.Row(2), "May the shaka be with you!") << t.Dump();
    for (int col = 1; col <= 26; ++col) {
        Cell c = t.CellAt(col, 2);
        EXPECT_TRUE(c.fgDefault && c.bgDefault) << "\"" << c.text << "\" in column " << col
                                                << " has colours " << c.fg << " on " << c.bg;
    }
}

TEST(TerminalGivenBack, TheTitleArtKeepsItsColours) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("N");
    ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    int coloured = 0;
    for (int row = 1; row <= 22; ++row)
        for (int col = 1; col <= 80; ++col)
            coloured += !t.CellAt(col, row).bgDefault || !t.CellAt(col, row).fgDefault;
    EXPECT_GT(coloured, 100) << "the title art lost its colours\n" << t.Dump();
}

TEST(TerminalGivenBack, NInATooNarrowTerminalLeavesNoWrappedArt) {
    Options o = Reader();
    o.cols = 60;
    o.rows = 30;
    Terminal t(o);
    ASSERT_TRUE(t.WaitForText("Morvane needs a terminal of 80 x 25"));
    t.Write("N");
    ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_TRUE(t.History().empty()) << "left behind:\n" << t.Dump();
}

} // namespace

namespace {

// The kitty keyboard protocol, where the terminal answers that it has it:
// the "disambiguate" flag is pushed after the start's questions and popped
// on the way out, and keys come as "CSI code ; modifiers u".
TEST(KittyKeyboard, PushedAtStartPoppedOnEveryWayOut) {
    struct Case {
        const char* name;
        std::function<void(Terminal&)> leave;
        ExitStatus status;
    };
    const Case cases[] = {
        {"Esc as CSI 27 u",
         [](Terminal& t) {
             t.Write("\x1b[27u");
             PassClosingPicture(t);
         },
         ExitStatus::Exited(0)},
        {"Ctrl+C as CSI 99;5 u", [](Terminal& t) { t.Write("\x1b[99;5u"); },
         ExitStatus::Signalled(SIGINT)},
        {"SIGTERM", [](Terminal& t) { t.Signal(SIGTERM); }, ExitStatus::Signalled(SIGTERM)},
    };
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        o.kittyKeyboard = true;
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t));
        EXPECT_NE(t.Output().find("\x1b[>1u"), std::string::npos) << "the flag was not pushed";
        // Alt+1 and Alt+Enter in the protocol's own form.
        t.Write("\x1b[49;3u\x1b[13;3u");
        ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 300ms));
        size_t mark = t.Output().size();
        c.leave(t);
        EXPECT_EQ(t.WaitExit(), c.status) << t.Dump();
        size_t pop = t.Output().find("\x1b[<u", mark);
        EXPECT_NE(pop, std::string::npos) << "the flag was not popped";
        EXPECT_LT(pop, t.Output().find("\x1b[?1049l", mark)) << "popped after leaving the screen";
        ExpectModesGivenBack(t.Output());
    });
}

// Ctrl+Z comes as a key too: the reader stops itself, popping the flag for
// the shell, and pushes it again after fg.
TEST(KittyKeyboard, CtrlZStopsTheReaderAndPopsTheFlagTillFg) {
    Options o = UnderShell(Reader(), kStopThenFg);
    o.kittyKeyboard = true;
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t));
    size_t mark = t.Output().size();
    std::string whileStopped;
    ASSERT_TRUE(StopsOn(t, &whileStopped, "\x1b[122;5u"));
    size_t stop = mark + whileStopped.size();
    EXPECT_NE(whileStopped.find("\x1b[<u"), std::string::npos)
        << "the flag stayed on for the shell";
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("\x1b[>1u", stop) != std::string::npos; },
                          "the flag pushed again after fg"));
    ASSERT_TRUE(t.WaitFor([&] { return t.AltScreen() && t.Contains("Press ESC to QUIT"); },
                          "the menu screen drawn again after fg"));
    t.Write("\x1b[27u");
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    ExpectModesGivenBack(t.Output());
}

TEST(KittyKeyboard, NotPushedWhereTheTerminalDoesNotAnswer) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.Output().find("\x1b[>1u"), std::string::npos);
    EXPECT_EQ(t.Output().find("\x1b[<u"), std::string::npos);
}

// The reader repeats a glyph only where the terminal showed, in its answer
// to the start's question, that it repeats that glyph: tmux repeats only
// ASCII (a box line repeated there is drawn once and the row shifts),
// rxvt-unicode and mosh nothing.
TEST(TerminalRepeat, OnlyGlyphsTheTerminalRepeatsAreRepeated) {
    struct Case {
        int column;
        const char* terminal;
        bool cLocale; // LANG=C on a UTF-8 terminal: the UTF-8 question's answer comes first
    } cases[] = {{9, "libvterm, xterm", false},
                 {7, "tmux", false},
                 {3, "mosh", false},
                 {7, "tmux in the C locale", true},
                 {9, "xterm in the C locale", true}};
    for (const Case& c : cases) {
        Options o = Reader();
        o.repeatColumn = c.column;
        if (c.cLocale) o.env = {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t)) << c.terminal;
        const std::string& out = t.Output();
        size_t asked = out.find(term::kRepeatQuestion);
        ASSERT_NE(asked, std::string::npos) << c.terminal << ": the repeat is asked";
        int afterAscii = 0, afterOther = 0;
        for (size_t at = asked + term::kRepeatQuestion.size();
             (at = out.find("\x1b[", at)) != std::string::npos; at += 2) {
            size_t end = out.find_first_not_of("0123456789", at + 2);
            if (end == std::string::npos || out[end] != 'b') continue;
            (uint8_t(out[at - 1]) < 0x80 ? afterAscii : afterOther)++;
        }
        if (c.column == 9) {
            EXPECT_GT(afterOther, 0) << c.terminal << ": box and block runs repeated";
        } else {
            EXPECT_EQ(afterOther, 0) << c.terminal << ": a non-ASCII glyph repeated";
        }
        EXPECT_EQ(afterAscii > 0, c.column != 3) << c.terminal << ": ASCII runs";
        if (c.cLocale) {
            EXPECT_LT(out.find("\xC3\xA9\x1b[6n"), asked)
                << c.terminal << ": the UTF-8 question first";
        }
        t.Write(keys::kEsc);
        EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    }
}

// On the menu screen, whose cursor is hidden, the cursor waits at the
// top-left between frames (its animation and a highlight move), not on the
// row last drawn: a terminal shrunk meanwhile keeps the shell's lines.
TEST(TerminalCursor, AHiddenCursorWaitsAtTheTopLeft) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    for (std::string_view key : {std::string_view(), keys::kDown, keys::kRight}) {
        if (!key.empty()) t.Write(key);
        // Past the menu switch's animation.
        for (int i = 0; i < 25; ++i)
            t.Pump(20ms);
        EXPECT_FALSE(t.CursorVisible());
        EXPECT_EQ(t.Cursor(), std::make_pair(1, 1)) << "after " << testing::PrintToString(key);
    }
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
}

// xterm started in the C locale shows one byte a cell; the reader asks and
// sends each cell as one byte, so the title screen stands where it should.
TEST(TerminalCharset, AnEightBitTerminalInTheCLocaleGetsOneByteACell) {
    Options o = Reader();
    o.env = {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
    o.utf8 = false; // answers the position after the UTF-8 character at column 3
    Terminal t(o);
    ASSERT_TRUE(AtTitlePrompt(t));
    const std::string& out = t.Output();
    size_t asked = out.find("\xC3\xA9\x1b[6n");
    ASSERT_NE(asked, std::string::npos) << "the C locale asks whether UTF-8 is decoded";
    // Nothing after the questions is UTF-8 (the repeat question's box line
    // is a question too, on a row erased again): every byte above ASCII
    // is one Latin-1 character.
    size_t repeat = out.find(term::kRepeatQuestion, asked);
    ASSERT_NE(repeat, std::string::npos) << "the repeat is asked";
    for (size_t i = repeat + term::kRepeatQuestion.size(); i < out.size(); ++i) {
        uint8_t b = uint8_t(out[i]);
        ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "byte " << i << " is a UTF-8 continuation or C1";
    }
    // The prompt row of the title screen, as the terminal shows it: each
    // cell in its own column, the prompt in its place.
    std::string row = t.Text(t.ScreenLeft(), t.ScreenTop(25) + 22, 80);
    EXPECT_EQ(row.substr(53, 12), "Yer' Choice:") << "the prompt row reads " << row;
    std::string rule = t.Text(t.ScreenLeft() + 1, t.ScreenTop(25) + 23, 78);
    EXPECT_EQ(rule, std::string(78, '-')) << "the rule under it reads " << rule;
    t.Write("N");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
}

// Every signal whose default would end the reader (the crashes, the
// user's and the timers' signals, a broken pipe, the limits) gives the
// terminal back first and ends it with that signal, as Ctrl+C does.
TEST(TerminalSignals, EverySignalThatEndsTheReaderGivesTheTerminalBackFirst) {
    for (int sig : {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                    SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS, SIGRTMIN}) {
        SCOPED_TRACE(strsignal(sig));
        Terminal t(Reader());
        ASSERT_TRUE(AtTitlePrompt(t));
        t.Signal(sig);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(sig)) << t.Dump();
        ExpectModesGivenBack(t.Output());
        EXPECT_FALSE(t.AltScreen()) << t.Dump();
        EXPECT_TRUE(t.CursorVisible());
        EXPECT_EQ(t.MouseMode(), 0);
    }
}

// nohup and the like start the reader with a signal ignored: it stays so.
TEST(TerminalSignals, ASignalStartedIgnoredStaysIgnored) {
    Options o = Reader();
    o.argv = {"/bin/bash", "-c", "trap '' USR1; exec \"$0\"", MRV_E2E_PROGRAM};
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t));
    t.Signal(SIGUSR1);
    ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 300ms));
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
}

// Some serial lines, containers and `script` report a window of 0x0: the
// reader asks the terminal (the cursor sent to 999;999, its position asked)
// and draws for the answer, here the terminal's 100x52, where 80x25 would
// never show the menu screen.
// Any client can claim a window of any size (an SSH client's pty request
// says what it likes): the screen or the too-small notice comes at once,
// drawn in the top left corner of a window larger than the writer models.
TEST(TerminalSize, AnyClaimedSizeGetsTheScreenOrTheNoticeAtOnce) {
    struct Case {
        const char* what;
        int cols, rows;
        const char* shows;
    };
    const Case cases[] = {
        {"65535 x 65535", 65535, 65535, "Yer' Choice:"},
        {"20000 x 20000", 20000, 20000, "Yer' Choice:"},
        {"65535 x 20", 65535, 20, "this one is 65535 x 20"},
    };
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        o.screen = false;
        o.cols = c.cols;
        o.rows = c.rows;
        Terminal t(o);
        ASSERT_TRUE(
            t.WaitFor([&] { return t.Output().find(c.shows) != std::string::npos; }, c.shows));
        t.Signal(SIGTERM);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(SIGTERM));
    });
}

// MRV_IDLE_SECONDS (the serving set-up's): nobody types, and the reader
// gives the terminal back and ends by itself; a key or a click starts the
// time again.
TEST(TerminalIdle, AReaderLeftAloneEndsAfterTheIdleTime) {
    Options o = Reader();
    o.env.push_back({"MRV_IDLE_SECONDS", "3"});
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t));
    ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 1500ms));
    t.Write(keys::kDown);
    ASSERT_TRUE(StillOnTheMenuScreenAfter(t, 1800ms)) << "a key did not start the time again";
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    ExpectTerminalGivenBack(t);
}

TEST(TerminalSize, AWindowOfNoSizeIsAskedAndTheAnswerUsed) {
    Options o = Reader();
    o.argv = {"/bin/sh", "-c", "stty rows 0 cols 0; exec \"$0\"", MRV_E2E_PROGRAM};
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t)) << t.Dump();
    EXPECT_NE(t.Output().find("\x1b[999;999H\x1b[6n"), std::string::npos);
    EXPECT_FALSE(t.Contains("Morvane needs")) << t.Dump();
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
}

// A terminal left in the DEC line-drawing set (printf '\033(0') shows
// lower-case letters as lines, unless G0 is made ASCII and selected again.
TEST(TerminalCharset, ATerminalLeftInTheLineDrawingSetShowsLetters) {
    Options o = Reader();
    o.argv = {"/bin/sh", "-c", "printf '\\033(0'; exec \"$0\"", MRV_E2E_PROGRAM};
    Terminal t(o);
    ASSERT_TRUE(AtTitlePrompt(t)) << t.Dump();
    size_t in = t.Output().find("\x1b[?1049h");
    ASSERT_NE(in, std::string::npos);
    EXPECT_LT(t.Output().find("\x1b(B\x0f", in), t.Output().find("\x1b[?2026h", in))
        << "G0 not made ASCII before the first frame";
    t.Write("N");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
}

// GNU screen holds a lone Esc back while any mouse mode is on, and Esc is
// the way out: inside screen no mouse reporting, and Esc leaves at once.
TEST(GnuScreen, NoMouseReportsSoEscLeaves) {
    for (auto env : {std::pair<std::string, std::string>{"STY", "1234.pts-0.host"},
                     std::pair<std::string, std::string>{"TERM", "screen"}}) {
        SCOPED_TRACE(env.first);
        Options o = Reader();
        o.env = {env};
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t));
        EXPECT_EQ(t.MouseMode(), 0);
        EXPECT_EQ(t.Output().find("\x1b[?1003h"), std::string::npos);
        t.Write(keys::kEsc);
        EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
        EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
    }
}

// Inside GNU screen with its default `altscreen off` there is no second
// screen: the last frame stays where the farewell lines are written. It is
// cleared before the alternate screen is left, so they stand once.
TEST(TerminalGivenBack, TheLastFrameIsClearedBeforeTheFarewell) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    const std::string& out = t.Output();
    size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    size_t begun = out.rfind("\x1b[?2026h", left);
    ASSERT_NE(begun, std::string::npos);
    size_t frame = out.find("\x1b[?2026l", begun); // the last frame's end
    size_t cleared = out.rfind("\x1b[2J", left);
    ASSERT_LT(frame, left);
    EXPECT_TRUE(cleared != std::string::npos && cleared > frame)
        << "the last frame is left on the screen: " << testing::PrintToString(out.substr(frame));
    EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
}

} // namespace
