// The real MRV2.DAT: without a terminal (its messages and exit status for
// bad arguments and damaged pictures), and in a pseudo-terminal read through
// libvterm (it draws, ends on a key or a click, and gives the terminal back).
#include "tests/e2e/harness.h"
#include "tests/viewer/answering_pty.h"
#include "tests/viewer/gif_maker.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

constexpr const char* kViewer = MRV_VIEWER_PROGRAM;

// A folder with pictures good and bad, as the reader's folder would hold them.
class Pictures {
  public:
    Pictures() {
        Put("MRV7.DAT", gifmaker::Make(gifmaker::Plasma(320, 200, 256)));
        Put("MRV3.DAT", gifmaker::Make(gifmaker::Plasma(640, 480, 16)));
        Put("empty.gif", {});
        std::string text = "Greetings to all our friends!\r\n";
        Put("text.gif", std::vector<uint8_t>(text.begin(), text.end()));
        auto cut = gifmaker::Make(gifmaker::Plasma(320, 200, 256));
        cut.resize(cut.size() / 2);
        Put("cut.gif", cut);
        auto huge = gifmaker::Make(gifmaker::Plasma(8, 8, 16));
        huge[6] = huge[7] = huge[8] = huge[9] = 0xFF; // a screen of 65535x65535
        Put("huge.gif", huge);
        // Opened as a file is, it would wait for a writer for ever.
        EXPECT_EQ(mkfifo((dir_.path() + "/fifo.gif").c_str(), 0600), 0);
    }
    const std::string& path() const { return dir_.path(); }

  private:
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(gifmaker::WriteFile(dir_.path() + "/" + name, bytes)) << name;
    }
    TempDir dir_{"mrv-viewer"};
};

std::vector<std::string> ReaderArgs(const std::string& mode, const std::string& picture) {
    return {kViewer, "-SUPPRESS", "-Q", "-M", mode, picture};
}

// The viewer as the reader starts it, after a shell has run `first` on the
// same terminal.
std::vector<std::string> AfterShell(const std::string& first, const std::string& mode,
                                    const std::string& picture) {
    std::vector<std::string> argv = {"/bin/sh", "-c", first + "; exec \"$0\" \"$@\""};
    for (std::string& arg : ReaderArgs(mode, picture))
        argv.push_back(std::move(arg));
    return argv;
}

TEST(ViewerProgram, BadArgumentsAndDamagedPicturesGetAMessageAndAFailingStatus) {
    Pictures pics;
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string errHas;
    };
    const Case cases[] = {
        {ReaderArgs("320x200x256", "MRV99.DAT"), 1,
         "MRV2.DAT: MRV99.DAT: No such file or directory"},
        {ReaderArgs("320x200x256", "empty.gif"), 1, "MRV2.DAT: empty.gif: is empty"},
        {ReaderArgs("320x200x256", "text.gif"), 1, "MRV2.DAT: text.gif: is not a GIF picture"},
        {ReaderArgs("320x200x256", "cut.gif"), 1, "MRV2.DAT: cut.gif: is cut short"},
        {ReaderArgs("320x200x256", "huge.gif"), 1, "MRV2.DAT: huge.gif: is too large (65535x65535"},
        {ReaderArgs("320x200x256", "fifo.gif"), 1, "MRV2.DAT: fifo.gif: is not a GIF picture"},
        {ReaderArgs("320x200x256", "/dev/zero"), 1, "MRV2.DAT: /dev/zero: is not a GIF picture"},
        {ReaderArgs("320x200", "MRV7.DAT"), 2, "MRV2.DAT: unknown screen mode \"320x200\""},
        {ReaderArgs("VGA", "MRV7.DAT"), 2, "unknown screen mode \"VGA\""},
        {{kViewer, "-SUPPRESS", "-Q", "-M"}, 2, "-M needs a screen mode"},
        {{kViewer, "-Z", "MRV7.DAT"}, 2, "unknown option \"-Z\""},
        {{kViewer}, 2, "no picture file given\nTry \"MRV2.DAT --help\"."},
        // A good picture, but no terminal to show it on.
        {ReaderArgs("320x200x256", "MRV7.DAT"), 1, "MRV2.DAT: needs a terminal"},
    };
    for (const Case& c : cases) {
        Captured r = RunWithoutTerminal(c.argv, pics.path());
        std::string what = c.argv.size() > 1 ? c.argv.back() : "no arguments";
        EXPECT_EQ(r.status, ExitStatus::Exited(c.status)) << what << "; stderr: " << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << what << ": stderr is " << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
}

TEST(ViewerProgram, HelpSaysHowToUseIt) {
    Captured r = RunWithoutTerminal({kViewer, "--help"}, ".");
    EXPECT_EQ(r.status, ExitStatus::Exited(0));
    EXPECT_NE(r.out.find("Usage: MRV2.DAT [-SUPPRESS] [-Q] [-M WIDTHxHEIGHTxCOLOURS] PICTURE"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("-M MODE"), std::string::npos) << r.out;
}

Options Viewer(const Pictures& pics, const std::string& mode, const std::string& picture) {
    Options o;
    o.argv = ReaderArgs(mode, picture);
    o.cwd = pics.path();
    o.cols = 80;
    o.rows = 25;
    return o;
}

// The picture is up when most cells of its 4:3 area (cells twice as tall as
// wide: 44 of the 80 columns from column 19, all 25 rows) are coloured.
::testing::AssertionResult PictureShown(Terminal& t) {
    return t.WaitFor(
        [&] {
            int coloured = 0;
            for (int row = 1; row <= 25; ++row)
                for (int col = 19; col <= 62; ++col) {
                    Cell c = t.CellAt(col, row);
                    coloured += (c.bg != Rgb{}) || (c.fg != Rgb{} && c.text != " ");
                }
            // and the frame that drew it has been written to its end, so
            // nothing more is on its way while a test checks for quiet.
            const std::string& out = t.Output();
            return coloured > 25 * 44 * 3 / 4 && out.size() >= 8 &&
                   out.compare(out.size() - 8, 8, "\x1b[?2026l") == 0;
        },
        "the picture in columns 19-62");
}

void ExpectGivenBack(const Terminal& t) {
    EXPECT_FALSE(t.AltScreen()) << "still on the alternate screen\n" << t.Dump();
    EXPECT_TRUE(t.CursorVisible()) << "the cursor is left hidden";
    EXPECT_EQ(t.MouseMode(), 0) << "mouse reports are left on";
    EXPECT_EQ(DecModeIn(t.Output(), 1000), std::optional(false)) << "click reports (?1000)";
    EXPECT_EQ(DecModeIn(t.Output(), 1006), std::optional(false)) << "SGR mouse reports (?1006)";
    EXPECT_NE(DecModeIn(t.Output(), 2026), std::optional(true)) << "synchronized update (?2026)";
    for (int row = 1; row <= t.rows(); ++row)
        EXPECT_EQ(t.Row(row), "") << "the screen left behind, row " << row << ":\n" << t.Dump();
}

TEST(ViewerProgram, DrawsThePictureAndEndsOnAKeyWithTheTerminalGivenBack) {
    Pictures pics;
    for (std::string_view key : {keys::kSpace, keys::kEsc, keys::kDown, std::string_view("x")}) {
        Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
        ASSERT_TRUE(PictureShown(t));
        EXPECT_TRUE(t.AltScreen()) << "the picture belongs on the alternate screen";
        EXPECT_FALSE(t.CursorVisible()) << "a cursor blinks over the picture";
        EXPECT_NE(t.MouseMode(), 0) << "clicks are not reported, so a click cannot end it";
        t.Write(key);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0))
            << "after key " << testing::PrintToString(std::string(key));
        ExpectGivenBack(t);
    }
}

// The viewer reads the terminal's answers to its questions first: a key
// that came among them is not lost, and ends the picture once it is drawn.
TEST(ViewerProgram, AKeyTypedAsItStartsEndsItToo) {
    Pictures pics;
    Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
    t.Write("x");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << "the key was lost\n" << t.Dump();
    EXPECT_FALSE(t.AltScreen()) << "still on the alternate screen\n" << t.Dump();
}

TEST(ViewerProgram, AClickEndsItAndItsReleaseIsReadToo) {
    Pictures pics;
    Terminal t(Viewer(pics, "640x480x256", "MRV3.DAT"));
    ASSERT_TRUE(PictureShown(t));
    t.Write(SgrMouse(0, 40, 12, true));
    ASSERT_TRUE(t.StaysQuietFor(std::chrono::milliseconds(200)))
        << "ended before the button's release";
    t.Write(SgrMouse(0, 40, 12, false));
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
    ExpectGivenBack(t);
}

TEST(ViewerProgram, MovesAndTheWheelDoNotEndIt) {
    Pictures pics;
    Terminal t(Viewer(pics, "640x480x256", "MRV3.DAT"));
    ASSERT_TRUE(PictureShown(t));
    t.Write(SgrMouse(35, 30, 10) + SgrMouse(64, 30, 10) + SgrMouse(65, 30, 10));
    EXPECT_TRUE(t.StaysQuietFor(std::chrono::milliseconds(300)));
    t.Write("q");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
}

// A terminal's late answer never ends the picture (konsole, foot and mlterm
// answer the sixel geometry query); a control string begun by a typed key
// (Alt+], Alt+Shift+P) that does not go on is that key, and ends it.
TEST(ViewerProgram, LateAnswersDoNotEndItAStringTypedAsAnAltKeyDoes) {
    Pictures pics;
    for (std::string_view typed : {"\x1b]", "\x1bP"}) {
        Terminal t(Viewer(pics, "640x480x256", "MRV3.DAT"));
        ASSERT_TRUE(PictureShown(t));
        t.Write("\x1b[?2;0;16384;16384S\x1b[?2;0;720;900S\x1b[?1;3;0S\x1b[?1049;2$y");
        EXPECT_TRUE(t.StaysQuietFor(std::chrono::milliseconds(300))) << "an answer ended it";
        t.Write(typed);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0))
            << testing::PrintToString(std::string(typed)) << " did not end it";
        ExpectGivenBack(t);
    }
}

// Every signal whose default would end it, the crashes among them, as the
// reader does.
TEST(ViewerProgram, ASignalGivesTheTerminalBackBeforeItEnds) {
    Pictures pics;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL,
                    SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGSYS, SIGRTMIN}) {
        Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
        ASSERT_TRUE(PictureShown(t));
        t.Signal(sig);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(sig)) << strsignal(sig);
        ExpectGivenBack(t);
    }
}

TEST(ViewerProgram, RedrawsAtTheNewSizeWhenTheTerminalIsResized) {
    Pictures pics;
    Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
    ASSERT_TRUE(PictureShown(t));
    t.Resize(40, 25);
    // Narrower: 40 columns wide, 15 rows (40 * 3 / 4 / 2), from row 6.
    EXPECT_TRUE(
        t.WaitFor([&] { return t.CellAt(20, 6).bg != Rgb{} && t.CellAt(20, 2).bg == Rgb{}; },
                  "the picture at the new size, rows 6-20"));
    t.Write("q");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
}

TEST(ViewerProgram, ADamagedPictureLeavesTheTerminalUntouched) {
    Pictures pics;
    Terminal t(Viewer(pics, "320x200x256", "cut.gif"));
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(1));
    EXPECT_TRUE(t.Contains("MRV2.DAT: cut.gif: is cut short")) << t.Dump();
    EXPECT_EQ(t.Output().find("\x1b["), std::string::npos)
        << "sent to the terminal: " << t.Output();
}

// tmux takes the kitty query for a pane title; GNU screen leaves the colour
// read-back on the top row in the outer terminal's own background. Neither
// draws sixel or kitty images.
TEST(ViewerProgram, InsideTmuxOrGnuScreenItDrawsBlocksAndSendsNoSecondRoundOfQueries) {
    struct Case {
        const char* what;
        const char* variable;
        const char* value;
    };
    const Case cases[] = {
        {"tmux", "TMUX", "/tmp/tmux-0/default,1,0"},
        {"GNU screen", "STY", "1234.pts-0.host"},
    };
    for (const Case& c : cases) {
        Pictures pics;
        Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
        o.env = {{c.variable, c.value}};
        Terminal t(o);
        ASSERT_TRUE(PictureShown(t)) << c.what;
        EXPECT_EQ(t.Output().find("\x1b_G"), std::string::npos)
            << c.what << ": a kitty query or image was sent";
        EXPECT_EQ(t.Output().find("\x1bP"), std::string::npos)
            << c.what << ": a DCS query or sixel was sent";
        t.Write("q");
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << c.what;
    }
}

TEST(ViewerProgram, StartedWithTheCursorHiddenItLeavesItHidden) {
    // As the reader starts it, with its cursor hidden. (libvterm does not
    // report the alternate screen's mode, so that half is tested on the
    // sequences alone.)
    Pictures pics;
    Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
    o.argv = AfterShell("printf '\\033[?25lREADER'", "320x200x256", "MRV7.DAT");
    Terminal t(o);
    ASSERT_TRUE(PictureShown(t));
    size_t handedOver = t.Output().find("READER") + 6;
    t.Write(" ");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
    EXPECT_EQ(DecModeIn(t.Output().substr(handedOver), 25), std::optional(false))
        << "the cursor was shown again";
    EXPECT_FALSE(t.CursorVisible());
    EXPECT_EQ(t.MouseMode(), 0);
}

// The way of drawing follows what the terminal answers: a sixel image where
// the device attributes list 4, a kitty image where the kitty query is
// answered, blocks where neither is, and blocks after a short wait where
// nothing is answered at all.
TEST(ViewerProgram, DrawsTheWayTheTerminalSaysItCan) {
    Pictures pics;
    struct Case {
        answering::Answers answers;
        const char* has;    // in the drawing
        const char* hasNot; // nor this
        const char* what;
    };
    const Case cases[] = {
        {answering::kXtermSixel, "\x1bP", "\x1b_Ga=T", "a sixel image"},
        {answering::kKitty, "\x1b_Ga=T", "\x1bP", "a kitty image"},
        {answering::kXterm, "\x1b[38;2;", "\x1bP", "24-bit colour blocks"},
        {answering::kSilent, "\x1b[38;2;", "\x1b_Ga=T", "24-bit colour blocks"},
    };
    for (const Case& c : cases) {
        answering::Pty p(
            {kViewer, "-SUPPRESS", "-Q", "-M", "320x200x256", pics.path() + "/MRV7.DAT"},
            c.answers);
        ASSERT_TRUE(p.ReadUntil(answering::DrawingDone, kTimeout))
            << c.answers.name << ": no drawing";
        std::string drawing = p.output().substr(0, answering::DrawingEnd(p.output()));
        size_t begin = drawing.rfind("\x1b[?2026h");
        ASSERT_NE(begin, std::string::npos) << c.answers.name;
        drawing = drawing.substr(begin);
        EXPECT_NE(drawing.find(c.has), std::string::npos) << c.answers.name << ": not " << c.what;
        EXPECT_EQ(drawing.find(c.hasNot), std::string::npos) << c.answers.name;
        p.Write("q");
        EXPECT_EQ(p.Finish(kTimeout), ExitStatus::Exited(0)) << c.answers.name;
    }
}

// The window any client can claim, in cells or in pixels: the picture is
// drawn at once all the same, and a key ends it.
TEST(ViewerProgram, ClaimedSizesOfAnyKindGetThePictureAtOnce) {
    Pictures pics;
    struct Case {
        const char* what;
        answering::Answers answers;
        answering::Size size;
    };
    const Case cases[] = {
        {"kitty, a window of 65535 x 65535 pixels", answering::kKitty, {80, 50, 819, 1310}},
        {"sixel, 300 x 100 cells of 65535 pixels", answering::kXtermSixel, {300, 100, 218, 655}},
        {"kitty, 65535 x 65535 cells", answering::kKitty, {65535, 65535, 1, 1}},
        {"blocks, 65535 x 65535 cells", answering::kXterm, {65535, 65535, 1, 1}},
        {"blocks, 3000 x 1000 cells", answering::kXterm, {3000, 1000, 8, 16}},
    };
    ForEachCase(cases, [&](const Case& c) {
        answering::Pty p(ReaderArgs("320x200x256", pics.path() + "/MRV7.DAT"), c.answers, c.size);
        ASSERT_TRUE(p.ReadUntil(answering::DrawingDone, kTimeout)) << "no drawing";
        p.Write("q");
        EXPECT_EQ(p.Finish(kTimeout), ExitStatus::Exited(0));
    });
}

// A picture nobody looks at (MRV_IDLE_SECONDS, as the reader's serving
// set-up has it) ends as on a key.
TEST(ViewerProgram, APictureLeftAloneEndsAfterTheIdleTime) {
    Pictures pics;
    answering::Pty p(ReaderArgs("320x200x256", pics.path() + "/MRV7.DAT"), answering::kXterm, {},
                     {{"MRV_IDLE_SECONDS", "1"}});
    ASSERT_TRUE(p.ReadUntil(answering::DrawingDone, kTimeout)) << "no drawing";
    EXPECT_EQ(p.Finish(kTimeout), ExitStatus::Exited(0));
}

std::vector<std::string> UnderShell(const std::string& script, const std::string& picture) {
    return {"/bin/bash", "-c", "set -m; " + script, kViewer, "-SUPPRESS",
            "-Q",        "-M", "320x200x256",       picture};
}

// The one child of a process (the viewer under its shell), 0 if none.
pid_t OnlyChild(pid_t parent) {
    std::ifstream f("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                    "/children");
    pid_t child = 0, more = 0;
    f >> child >> more;
    return more ? 0 : child;
}

// A stop (the reader passes its own on, a shell sends one to the job)
// gives the terminal back as it was; fg brings the picture back, in raw
// mode: one key ends it.
TEST(ViewerProgram, AStopGivesTheTerminalBackAndFgBringsThePictureBack) {
    Pictures pics;
    Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
    o.argv = UnderShell("\"$0\" \"$@\"; echo \"stopped: $?\"; fg", "MRV7.DAT");
    Terminal t(o);
    ASSERT_TRUE(PictureShown(t));
    pid_t viewer = OnlyChild(t.pid());
    ASSERT_GT(viewer, 0);
    size_t mark = t.Output().size();
    kill(viewer, SIGTSTP);
    const std::string report = "stopped: 148"; // 128 + SIGTSTP
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find(report, mark) != std::string::npos; },
                          "the shell's report of the stopped job"));
    size_t stopped = t.Output().find(report, mark);
    std::string_view givenBack = std::string_view(t.Output()).substr(mark, stopped - mark);
    EXPECT_EQ(DecModeIn(givenBack, 1049), std::optional(false)) << "alternate screen";
    EXPECT_EQ(DecModeIn(givenBack, 1000), std::optional(false)) << "click reports";
    EXPECT_EQ(DecModeIn(givenBack, 25), std::optional(true)) << "cursor";
    // fg: the picture again, on its own screen.
    ASSERT_TRUE(
        t.WaitFor([&] { return t.Output().find("\x1b[?1049h", stopped) != std::string::npos; },
                  "the viewer's modes taken back"));
    ASSERT_TRUE(PictureShown(t));
    EXPECT_TRUE(t.AltScreen());
    EXPECT_NE(t.MouseMode(), 0) << "clicks are no longer reported";
    t.Write("q"); // no Enter: a cooked terminal would keep it
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_FALSE(t.AltScreen()) << t.Dump();
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_EQ(t.MouseMode(), 0);
}

// The reader's death, of any signal, SIGKILL too, ends the viewer as a
// hang-up would: the terminal given back, no picture left to clear the
// shell's screen later.
TEST(ViewerProgram, EndsWhenTheProgramThatStartedItIsKilled) {
    Pictures pics;
    Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
    // The viewer's parent is a shell that waits for it, as the reader does,
    // under another that leads the session, so that no hang-up comes.
    o.argv = {
        "/bin/bash", "-c",          "/bin/bash -c '\"$0\" \"$@\"; true' \"$0\" \"$@\"; sleep 30",
        kViewer,     "-SUPPRESS",   "-Q",
        "-M",        "320x200x256", "MRV7.DAT"};
    Terminal t(o);
    ASSERT_TRUE(PictureShown(t));
    pid_t parent = OnlyChild(t.pid());
    ASSERT_GT(parent, 0);
    pid_t viewer = OnlyChild(parent);
    ASSERT_GT(viewer, 0);
    kill(parent, SIGKILL);
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        t.Pump(10ms);
        // Gone, or a zombie the outer shell has yet to reap.
        std::ifstream stat("/proc/" + std::to_string(viewer) + "/stat");
        std::string pid, name, state;
        gone = !(stat >> pid >> name >> state) || state == "Z";
    }
    EXPECT_TRUE(gone) << "the viewer outlived its parent";
    if (!gone) kill(viewer, SIGKILL);
    // Its last bytes were written before it ended, but may not all have
    // been read yet.
    EXPECT_TRUE(
        t.WaitFor([&] { return !t.AltScreen() && t.MouseMode() == 0; }, "the terminal given back"));
}

// The terminal's own modes (termios) exactly as they were, on every way
// out: `stty -g` prints all of them, and is run on the same terminal by a
// shell just before the viewer and just after it. The escape sequences
// given back say nothing of echo, line editing or output processing.
TEST(ViewerProgram, GivesBackTheTerminalsModesExactly) {
    Pictures pics;
    enum class Way { Key, Click, Signal };
    for (Way way : {Way::Key, Way::Click, Way::Signal}) {
        SCOPED_TRACE(int(way));
        Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
        o.argv = {"/bin/sh", "-c", "stty -g > before; \"$0\" \"$@\"; stty -g > after"};
        for (std::string& arg : ReaderArgs("320x200x256", "MRV7.DAT"))
            o.argv.push_back(std::move(arg));
        std::remove((pics.path() + "/before").c_str());
        std::remove((pics.path() + "/after").c_str());
        Terminal t(o);
        ASSERT_TRUE(PictureShown(t));
        switch (way) {
        case Way::Key:
            t.Write("q");
            break;
        case Way::Click:
            t.Write(SgrMouse(0, 40, 12, true));
            t.Write(SgrMouse(0, 40, 12, false));
            break;
        case Way::Signal:
            kill(OnlyChild(t.pid()), SIGTERM);
            break;
        }
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        std::string before, after;
        std::ifstream(pics.path() + "/before") >> before;
        std::ifstream(pics.path() + "/after") >> after;
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(after, before) << "stty -g before and after the viewer";
    }
}

// Ctrl+Z and Ctrl+C typed, through the terminal's own line discipline: Ctrl+Z
// is a key that ends the picture (it must not stop the viewer and the reader
// waiting for it), Ctrl+C interrupts it with the terminal given back.
TEST(ViewerProgram, CtrlZEndsThePictureAndCtrlCInterruptsIt) {
    Pictures pics;
    {
        Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
        ASSERT_TRUE(PictureShown(t));
        t.Write("\x1a");
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << "Ctrl+Z did not end it\n" << t.Dump();
        ExpectGivenBack(t);
    }
    {
        Terminal t(Viewer(pics, "320x200x256", "MRV7.DAT"));
        ASSERT_TRUE(PictureShown(t));
        t.Write(keys::kCtrlC);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(SIGINT)) << t.Dump();
        ExpectGivenBack(t);
    }
}

// A window of 0x0 is asked its size, and the picture drawn for the answer.
TEST(ViewerProgram, AWindowOfNoSizeIsAskedItsSize) {
    Pictures pics;
    Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
    o.argv = AfterShell("stty rows 0 cols 0", "320x200x256", "MRV7.DAT");
    Terminal t(o);
    ASSERT_TRUE(PictureShown(t)) << t.Dump();
    EXPECT_NE(t.Output().find("\x1b[999;999H\x1b[6n"), std::string::npos);
    t.Write("q");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
}

// Inside GNU screen a lone Esc is held back while any mouse mode is on:
// no mouse reports there, so that Esc ends the picture.
TEST(ViewerProgram, InsideGnuScreenNoMouseReportsSoEscWorks) {
    Pictures pics;
    Options o = Viewer(pics, "320x200x256", "MRV7.DAT");
    o.env = {{"STY", "1234.pts-0.host"}};
    Terminal t(o);
    ASSERT_TRUE(PictureShown(t));
    EXPECT_EQ(t.MouseMode(), 0);
    EXPECT_NE(DecModeIn(t.Output(), 1000), std::optional(true)) << "click reports turned on";
    t.Write(keys::kEsc);
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
}

// A terminal that answers nothing, under a locale that is not UTF-8: one
// byte a cell, never UTF-8, whose bytes an 8-bit terminal takes as C1
// controls.
TEST(ViewerProgram, NoAnswerUnderAnEightBitLocaleDrawsOneByteACell) {
    Pictures pics;
    answering::Pty p({kViewer, "-SUPPRESS", "-Q", "-M", "320x200x256", pics.path() + "/MRV7.DAT"},
                     answering::kSilent, {},
                     {{"COLORTERM", ""}, {"LANG", "C"}, {"LC_ALL", "C"}, {"LC_CTYPE", "C"}});
    ASSERT_TRUE(p.ReadUntil(answering::DrawingDone, kTimeout)) << "no drawing";
    std::string drawing = p.output().substr(0, answering::DrawingEnd(p.output()));
    drawing = drawing.substr(drawing.rfind("\x1b[?2026h"));
    for (char c : drawing) {
        uint8_t b = uint8_t(c);
        ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "a UTF-8 continuation or C1 byte in the drawing";
    }
    p.Write("q");
    EXPECT_EQ(p.Finish(kTimeout), ExitStatus::Exited(0));
}

// Over SSH the viewer waits for answers as long as the reader does: an
// answer half a second late still counts there, and locally is too late
// (blocks are drawn, not the sixel image the answer offers).
TEST(ViewerProgram, OverSshALateAnswerStillCounts) {
    Pictures pics;
    answering::Answers late = answering::kXtermSixel;
    late.delayMs = 500;
    for (bool ssh : {true, false}) {
        SCOPED_TRACE(ssh ? "over SSH" : "locally");
        std::vector<std::pair<std::string, std::string>> env;
        if (ssh) env.push_back({"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"});
        answering::Pty p(
            {kViewer, "-SUPPRESS", "-Q", "-M", "320x200x256", pics.path() + "/MRV7.DAT"}, late, {},
            env);
        ASSERT_TRUE(p.ReadUntil(answering::DrawingDone, kTimeout)) << "no drawing";
        std::string drawing = p.output().substr(0, answering::DrawingEnd(p.output()));
        drawing = drawing.substr(drawing.rfind("\x1b[?2026h"));
        EXPECT_EQ(drawing.find("\x1bP") != std::string::npos, ssh) << "sixel drawn";
        p.Write("q");
        p.Finish(kTimeout);
    }
}

} // namespace
