// The reader from start to end in a real terminal: the title prompt, the way
// into the menu screen, the way out, and the terminal given back on every
// path.
#include "tests/e2e/colours.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// "Yer' Choice: " follows the question on row 23, from column 54.
::testing::AssertionResult AtTitlePrompt(Terminal& t) {
    return t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:");
}

// The label on row 25 of the 50-row screen: in the 25-row mode it would
// stand twelve rows lower.
::testing::AssertionResult AtMenuScreen(Terminal& t) {
    return t.WaitForTextAt(Col(26), Row50(25), "Press ESC to QUIT");
}

TEST(ProgramFlow, NEndsAtOnceAndLeavesTheTitleScreenInTheHistory) {
    for (const char* key : {"N", "n"}) {
        SCOPED_TRACE(std::string("answer ") + key);
        Terminal t(Reader());
        ASSERT_TRUE(AtTitlePrompt(t));
        t.Write(key);
        ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();

        // Rows 1 to 23 of the title screen, up to the prompt, as they stood
        // on the 80-column screen; no farewell lines after them.
        std::vector<std::string> history = t.History();
        ASSERT_EQ(history.size(), 23u) << "history left on the normal screen:\n" << t.Dump();
        const std::string& last = history.back();
        EXPECT_EQ(last.find("Are you ready to get a major buzz?"), 8u) << "row 23 left: " << last;
        EXPECT_EQ(last.find("(Y/N)"), 44u) << "row 23 left: " << last;
        EXPECT_EQ(last.find("Yer' Choice:"), 53u) << "row 23 left: " << last;
        EXPECT_TRUE(t.CellAt(54, 23).fgDefault && t.CellAt(54, 23).bgDefault)
            << "the prompt in light grey on black is left in the terminal's own colours";
        ExpectTerminalGivenBack(t);
    }
}

TEST(ProgramFlow, OtherKeysAtTheTitlePromptChangeNothing) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    EXPECT_EQ(t.Cursor(), std::pair(Col(67), Row25(23))) << "the cursor is not behind the prompt";
    EXPECT_TRUE(t.CursorVisible()) << "the cursor is hidden at the prompt";
    // The editing keys arrive as 0 and a scan code that the prompt reads as
    // a letter ('H', 'P', 'R', 'S', 'Q', 'G', 'O', 'I'); none of them is Y or
    // N. (Alt+2 would be: its scan code is 121, 'y', as on DOS.)
    // The lone Esc comes last, so that it is told from a sequence by time.
    for (std::string_view key :
         {keys::kEnter, keys::kSpace, std::string_view("x"), keys::kUp, keys::kUpSs3,
          keys::kDownSs3, keys::kIns, keys::kDel, keys::kPgDn, keys::kPgUp, keys::kHome, keys::kEnd,
          keys::kF1, std::string_view("\x1b\r")})
        t.Write(key);
    // The mouse is not in use yet, but the terminal reports it all the same.
    t.Write(SgrMouse(35, 50, 30) + SgrMouse(0, 50, 30) + SgrMouse(0, 50, 30, false));
    t.Write(keys::kEsc);
    EXPECT_TRUE(t.StaysQuietFor(500ms));
    t.Write("y");
    EXPECT_TRUE(AtMenuScreen(t));
}

TEST(ProgramFlow, YOpensTheMenuScreenIn80x50) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_TRUE(t.AltScreen());
    EXPECT_FALSE(t.CursorVisible()) << "the text cursor is shown on the menu screen";
    EXPECT_EQ(t.MouseMode(), 3) << "any-motion mouse tracking is off on the menu screen";
    for (int col : {32, 33, 34, 39, 40, 41, 42})
        EXPECT_EQ(t.CellAt(Col(col), Row50(25)).fg, kLightMagenta)
            << "\"" << t.CellAt(Col(col), Row50(25)).text << "\" of \"Press ESC to QUIT\"";
}

// Esc goes on through the closing picture, shown by the viewer or, without
// one, by the report that it cannot be started, to the farewell lines.
TEST(ProgramFlow, EscOnTheMenuScreenEndsWithTheFarewellLines) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    t.Write(keys::kEsc);
    ASSERT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    // The two lines at the top of a cleared screen, then one empty line.
    EXPECT_EQ(t.History(),
              (std::vector<std::string>{"Morvane (MRV) · Issue #1", "May the shaka be with you!"}))
        << t.Dump();
    EXPECT_EQ(t.Cursor(), std::pair(1, 4)) << "the shell's prompt would not follow one empty line";
    ExpectTerminalGivenBack(t);
}

TEST(ProgramFlow, WithoutTheDataFileTheTitlePromptAndTheMenuScreenStillCome) {
    // A copy of the reader in an empty folder: the magazine beside the
    // reader the build made would be found.
    TempDir empty;
    std::filesystem::copy_file(MRV_E2E_PROGRAM, empty.path() + "/mrv");
    Options o = Reader(empty.path());
    o.argv = {empty.path() + "/mrv"};
    Terminal t(o);
    ASSERT_TRUE(AtTitlePrompt(t));
    EXPECT_FALSE(t.Contains("ERROR")) << "the report stays over the title screen\n" << t.Dump();
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_TRUE(t.Contains("May the shaka be with you!")) << t.Dump();
}

TEST(ProgramFlow, CtrlCAndTerminatingSignalsGiveTheTerminalBack) {
    struct Case {
        const char* name;
        std::function<void(Terminal&)> send;
        int signal;
    };
    const Case cases[] = {
        {"Ctrl+C", [](Terminal& t) { t.Write(keys::kCtrlC); }, SIGINT},
        {"SIGTERM", [](Terminal& t) { t.Signal(SIGTERM); }, SIGTERM},
        {"SIGHUP", [](Terminal& t) { t.Signal(SIGHUP); }, SIGHUP},
    };
    ForEachCase(cases, [&](const Case& c) {
        Terminal t(Reader());
        ASSERT_TRUE(AtTitlePrompt(t));
        t.Write("Y");
        ASSERT_TRUE(AtMenuScreen(t));
        c.send(t);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(c.signal)) << t.Dump();
        ExpectTerminalGivenBack(t);
    });
}

// The reader in a job of its own under a shell with job control: Ctrl+Z
// stops it, and the shell brings it back at once with fg.
TEST(ProgramFlow, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
    Terminal t(UnderShell(Reader(), kStopThenFg, "/bin/sh"));
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    std::string whileStopped;
    ASSERT_TRUE(StopsOn(t, &whileStopped));
    {
        SCOPED_TRACE("while stopped");
        ExpectModesGivenBack(whileStopped);
    }
    ASSERT_TRUE(t.WaitFor(
        [&] { return t.AltScreen() && t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT"; },
        "the menu screen drawn again after fg"));
    // Keys reach it again, one by one: Esc alone ends the program.
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
    ExpectTerminalGivenBack(t);
}

// Started as a session leader (exec, or as a terminal's own command) the
// reader has no shell to stop it for: Ctrl+Z must leave it running with the
// terminal still its own.
TEST(ProgramFlow, CtrlZWithoutJobControlLeavesTheReaderRunning) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    size_t stop = t.Output().size();
    t.Write("\x1a");
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("\x1b[?1049h", stop) != std::string::npos; },
                          "the terminal's modes taken back"));
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_TRUE(t.AltScreen()) << t.Dump();
    EXPECT_NE(t.MouseMode(), 0) << "mouse reports are off after Ctrl+Z";
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
}

TEST(ProgramFlow, ATooSmallTerminalShowsTheSizeNeededUntilTheScreenFits) {
    Options small = Reader();
    small.cols = 80;
    small.rows = 24;
    Terminal t(small);
    ASSERT_TRUE(t.WaitForText("Morvane needs a terminal of 80 x 25"));
    EXPECT_FALSE(t.Contains("Yer' Choice")) << t.Dump();

    t.Resize(100, 52);
    ASSERT_TRUE(AtTitlePrompt(t));
    EXPECT_FALSE(t.Contains("Morvane needs")) << "the notice is left over\n" << t.Dump();

    // The menu screen needs 50 rows.
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    t.Resize(100, 40);
    ASSERT_TRUE(t.WaitForText("Morvane needs a terminal of 80 x 50"));
    t.Resize(100, 52);
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_FALSE(t.Contains("Morvane needs")) << "the notice is left over\n" << t.Dump();

    // It asked once for room for the menu screen; the window was then sized
    // by hand, so the way out leaves it as it is.
    const std::string ask = "\x1b[8;50;80t";
    size_t first = t.Output().find(ask);
    EXPECT_NE(first, std::string::npos) << "no request for 80x50";
    EXPECT_EQ(t.Output().find(ask, first + 1), std::string::npos) << "asked more than once";
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.Output().find("\x1b[8;24;80t"), std::string::npos)
        << "a window sized by hand was shrunk back";
}

TEST(ProgramFlow, AResizedTerminalGetsTheScreenCentredAnew) {
    Terminal t(Reader());
    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("Y");
    ASSERT_TRUE(AtMenuScreen(t));
    t.Resize(120, 60);
    // 20 columns and 5 rows to spare on each side now.
    ASSERT_TRUE(t.WaitForTextAt(21 + 25, 6 + 24, "Press ESC to QUIT"));
    EXPECT_EQ(t.FindRow("Press ESC to QUIT"), 30) << "the old picture is left over\n" << t.Dump();
}

TEST(ProgramFlow, WithoutATerminalItSaysSoOnStandardErrorAndExits1) {
    Captured run = RunWithoutTerminal({MRV_E2E_PROGRAM}, MRV_E2E_MAGAZINE_DIR);
    EXPECT_EQ(run.status, ExitStatus::Exited(1));
    EXPECT_EQ(run.out, "") << "written to standard output";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1)
        << "on standard error: " << run.err;
    EXPECT_GT(run.err.size(), 10u) << "on standard error: " << run.err;
    EXPECT_EQ(run.err.back(), '\n') << "on standard error: " << run.err;

    // A terminal on one side only is no terminal either.
    for (const char* redirect : {"exec \"$0\" </dev/null", "exec \"$0\" >/dev/null"}) {
        SCOPED_TRACE(redirect);
        Options o = Reader();
        o.argv = {"/bin/sh", "-c", redirect, MRV_E2E_PROGRAM};
        Terminal t(o);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(1)) << t.Dump();
        EXPECT_EQ(t.History().size(), 1u) << "one line of message expected\n" << t.Dump();
        EXPECT_EQ(t.DecMode(1049), std::nullopt) << "terminal modes were touched";
    }
}

// The prompt is written by the ANSI driver in its start-up colours, light
// grey on black; the question is white and light grey on black.
TEST(ProgramFlow, ColoursFollowWhatTheTerminalOffers) {
    struct Colour {
        int index; // -1: given as RGB
        Rgb rgb;
    };
    struct Depth {
        const char* name;
        const char* term;
        const char* colorterm;
        bool confirms; // the terminal answers when asked whether 24-bit colour works
        Colour grey, white, black;
    };
    const Colour grey24{-1, kLightGrey}, white24{-1, kWhite}, black24{-1, kBlack};
    const Depth depths[] = {
        {"24-bit", "xterm-256color", "truecolor", false, grey24, white24, black24},
        // The nearest of the 256: grey 168 (248), white (231), black (16).
        {"256 colours", "xterm-256color", "", false, {248, {}}, {231, {}}, {16, {}}},
        {"16 colours", "xterm", "", false, {7, {}}, {15, {}}, {0, {}}},
        {"TERM names direct colour", "xterm-direct", "", false, grey24, white24, black24},
        {"the terminal confirms 24-bit colour", "xterm", "", true, grey24, white24, black24},
    };
    auto matches = [](const Colour& want, int index, Rgb rgb) {
        return want.index == index && (want.index >= 0 || want.rgb == rgb);
    };
    auto describe = [](const Cell& c) {
        std::ostringstream os;
        os << "\"" << c.text << "\" fg " << c.fg << " (index " << c.fgIndex << ") bg " << c.bg
           << " (index " << c.bgIndex << ")";
        return os.str();
    };
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.name);
        Options o = Reader();
        o.term = d.term;
        o.colorterm = d.colorterm;
        o.answersStatusRequests = d.confirms;
        Terminal t(o);
        ASSERT_TRUE(AtTitlePrompt(t));
        for (int col = 54; col < 54 + 12; ++col) {
            Cell c = t.CellAt(Col(col), Row25(23));
            EXPECT_TRUE(matches(d.grey, c.fgIndex, c.fg) && matches(d.black, c.bgIndex, c.bg))
                << "prompt column " << col << ": " << describe(c);
        }
        for (int col = 9; col <= 42; ++col) {
            Cell c = t.CellAt(Col(col), Row25(23));
            if (c.text == " ") continue;
            EXPECT_TRUE((matches(d.white, c.fgIndex, c.fg) || matches(d.grey, c.fgIndex, c.fg)) &&
                        matches(d.black, c.bgIndex, c.bg))
                << "question column " << col << ": " << describe(c);
        }
    }
}

} // namespace
