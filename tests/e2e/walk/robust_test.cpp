// Mishaps on the way through the magazine: a terminal made too small and
// large again, Ctrl+Z and fg, signals and a terminal that goes away while
// the picture viewer runs, standard input closed, a damaged content file,
// and a flood of input on every screen. Each time the reader carries on, or
// ends with the terminal given back and nothing of it left running.
//
// Covered elsewhere: the too small terminal and Ctrl+Z with fg on the menu
// screen, Ctrl+C, SIGTERM and SIGHUP on the menu screen, and standard input
// or output that is no terminal or at its end (tests/e2e/shell/program_flow_test.cpp);
// a stopped reader killed and a signal in the middle of a frame
// (tests/e2e/terminal/); signals to the picture viewer alone (tests/viewer/).
#include "program/article/textoff.h"
#include "tests/e2e/walk/walk.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace program;

namespace {

using namespace e2e;
using namespace e2e::walk;
namespace fs = std::filesystem;

const Entry& EntryAt(int menu, int select) {
    for (const Entry& e : Entries())
        if (e.menu == menu && e.select == select) return e;
    throw std::out_of_range("no such entry");
}

// From the title prompt to the menu screen, with the keys.
::testing::AssertionResult ToTheMenuScreen(Terminal& t) {
    if (auto r = AtTitlePrompt(t); !r) return r;
    t.Write("y");
    return AtMenuScreen(t, 1);
}

void Choose(Terminal& t, const Entry& e) {
    ASSERT_TRUE(ToTheMenuScreen(t));
    if (e.menu != 1) OpenMenuByKeys(t, 1, e.menu);
    ChooseByKeys(t, e, 1);
}

// Esc on the menu screen, the closing picture, and the farewell.
void LeaveThroughTheClosingPicture(Terminal& t) {
    size_t from = t.Output().size();
    t.Write(keys::kEsc);
    ASSERT_TRUE(ViewerDrawing(t, from));
    ASSERT_TRUE(EndViewer(
        t, false, [&] { return t.status().how != ExitStatus::How::Running; }, "the reader's end"));
    ExpectFarewell(t);
}

// The screen rows as they stand, for a redraw that must bring all of them
// back.
std::vector<std::string> Rows(const Terminal& t) {
    std::vector<std::string> rows;
    for (int r = 1; r <= t.rows(); ++r)
        rows.push_back(t.Row(r));
    return rows;
}

::testing::AssertionResult RedrawnAsBefore(Terminal& t, const std::vector<std::string>& before) {
    return t.WaitFor([&] { return Rows(t) == before; }, "the screen drawn again as it was");
}

// The screens a mishap meets the reader on, each reached from the start.
struct Screen {
    const char* name;
    std::function<void(Terminal&)> reach;
    std::function<::testing::AssertionResult(Terminal&)> shown;
    // A key that leaves the screen for the menu screen.
    std::string_view leave;
};

const Screen kLogosMenu{"LogosMenu",
                        [](Terminal& t) {
                            ASSERT_TRUE(ToTheMenuScreen(t));
                            OpenMenuByKeys(t, 1, 2);
                            ASSERT_TRUE(Selected(t, EntryAt(2, 1)));
                        },
                        [](Terminal& t) { return AtMenuScreen(t, 2); }, ""};
const Screen kArticle{
    "Article",
    [](Terminal& t) {
        Choose(t, EntryAt(1, 1));
        ASSERT_TRUE(AtArticle(t, "  0%"));
        t.Write(keys::kPgDn);
        ASSERT_TRUE(t.WaitFor([&] { return t.Text(Col(70), Row25(3), 4) != "  0%"; }, "PgDn"));
    },
    [](Terminal& t) { return AtArticle(t); }, keys::kEsc};
const Screen kPressAKey{"PressAKey",
                        [](Terminal& t) {
                            Choose(t, EntryAt(2, 3));
                            ASSERT_TRUE(AtPressAKey(t));
                        },
                        [](Terminal& t) { return AtPressAKey(t); }, "k"};

// Parameters print as their names in the test list.
void PrintTo(const Screen* s, std::ostream* os) {
    *os << s->name;
}

// --- The terminal made too small, then large again.

class TooSmall : public ::testing::TestWithParam<const Screen*> {};

TEST_P(TooSmall, TheNoticeThenTheWholeScreenAgain) {
    const Screen& s = *GetParam();
    Terminal t(Reader());
    s.reach(t);
    ASSERT_TRUE(s.shown(t));
    std::vector<std::string> before = Rows(t);
    t.Resize(100, 20);
    ASSERT_TRUE(t.WaitForText("Morvane needs a terminal of 80 x"));
    t.Resize(100, 52);
    ASSERT_TRUE(RedrawnAsBefore(t, before));
    EXPECT_FALSE(t.Contains("Morvane needs")) << "the notice is left over\n" << t.Dump();
}

INSTANTIATE_TEST_SUITE_P(Screens, TooSmall, ::testing::Values(&kLogosMenu, &kArticle),
                         NameOf<const Screen*>);

// --- Ctrl+Z, then fg from the shell, the reader in a job of its own.

class Stopped : public ::testing::TestWithParam<const Screen*> {};

TEST_P(Stopped, CtrlZGivesTheTerminalBackAndFgBringsTheScreenBack) {
    const Screen& s = *GetParam();
    Terminal t(UnderShell(Reader(), kStopThenFg));
    s.reach(t);
    ASSERT_TRUE(s.shown(t));
    std::vector<std::string> before = Rows(t);
    std::string whileStopped;
    ASSERT_TRUE(StopsOn(t, &whileStopped));
    {
        SCOPED_TRACE("while stopped");
        ExpectModesGivenBack(whileStopped);
    }
    ASSERT_TRUE(RedrawnAsBefore(t, before));
    EXPECT_TRUE(t.AltScreen());
    EXPECT_NE(t.MouseMode(), 0) << "mouse reports not taken back after fg";
    // Keys reach it again: the screen is left as usual.
    t.Write(s.leave);
    EXPECT_TRUE(AtMenuScreen(t));
}

INSTANTIATE_TEST_SUITE_P(Screens, Stopped, ::testing::Values(&kArticle, &kPressAKey),
                         NameOf<const Screen*>);

// --- Signals and a vanished terminal while the picture viewer runs.

// The reader started from a shell with job control, as from a login: the
// shell, not the reader, leads the terminal's session, so the terminal's own
// hangup handling does not end the viewer for it.
struct Ending {
    const char* name;
    int signal;   // sent to the reader alone; 0: the terminal goes away
    int reported; // the reader's end as the shell reports it
    // The reader gives back its own modes last; a SIGKILL leaves that to
    // the viewer, which ends with it.
    bool readerLast = true;
};
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class WhileTheViewerRuns : public ::testing::TestWithParam<Ending> {};

TEST_P(WhileTheViewerRuns, TheReaderAndTheViewerEndAndGiveTheTerminalBack) {
    const Ending& end = GetParam();
    Terminal t(UnderShell(Reader(), "\"$0\"; echo \"ended: $?\""));
    ASSERT_TRUE(ToTheMenuScreen(t));
    std::vector<pid_t> reader = ChildrenOf(t.pid());
    ASSERT_EQ(reader.size(), 1u) << "the reader is not the shell's one child";
    OpenMenuByKeys(t, 1, 3);
    size_t from = t.Output().size();
    ChooseByKeys(t, EntryAt(3, 1), 1);
    ASSERT_TRUE(ViewerDrawing(t, from));
    std::vector<pid_t> viewer = ChildrenOf(reader[0]);
    ASSERT_EQ(viewer.size(), 1u) << "the picture viewer is not the reader's one child";

    from = t.Output().size();
    if (end.signal) {
        kill(reader[0], end.signal);
        const std::string report = "ended: " + std::to_string(end.reported);
        EXPECT_TRUE(t.WaitFor([&] { return t.Output().find(report, from) != std::string::npos; },
                              "the shell's report \"" + report + "\""));
        // The last word on the terminal is the reader's: its modes put back.
        if (end.readerLast) ExpectModesGivenBack(t, from);
        EXPECT_TRUE(t.WaitFor([&] { return !t.AltScreen(); }, "the normal screen"));
        EXPECT_TRUE(t.CursorVisible()) << "the cursor is left hidden";
        EXPECT_EQ(t.MouseMode(), 0) << "mouse reports are left on";
    } else {
        t.Hangup();
        EXPECT_TRUE(WaitGone(reader[0])) << "the reader (pid " << reader[0] << ") is left behind";
    }
    EXPECT_TRUE(WaitGone(viewer[0]))
        << "the picture viewer (pid " << viewer[0] << ") is left behind";
    if (!Gone(viewer[0])) kill(viewer[0], SIGKILL);
}

const Ending kEndings[] = {
    {"SIGTERM", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, 128 + SIGHUP},
    {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
    {"SIGALRM", SIGALRM, 128 + SIGALRM},
    {"SIGPIPE", SIGPIPE, 128 + SIGPIPE},
    {"SIGXCPU", SIGXCPU, 128 + SIGXCPU},
    {"SIGKILL", SIGKILL, 128 + SIGKILL, false},
    {"hangup", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Endings, WhileTheViewerRuns, ::testing::ValuesIn(kEndings),
                         NameOf<Ending>);

// A stop while a picture is up, sent to the reader or to the viewer alone:
// both stop, each giving the terminal back before the shell takes it (the
// shell knows the reader as its job); fg brings the picture back as it
// was, in raw mode, and the menu after it.
class PictureStopped : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureStopped, BothStopAndFgBringsThePictureBack) {
    const bool viewerAlone = std::string(GetParam()) == "viewer";
    Options o = Reader();
    o.argv = {"/bin/bash", "-c", "set -m; \"$0\"; echo \"stopped: $?\"; fg", MRV_E2E_PROGRAM};
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t));
    std::vector<pid_t> reader = ChildrenOf(t.pid());
    ASSERT_EQ(reader.size(), 1u);
    OpenMenuByKeys(t, 1, 3);
    size_t from = t.Output().size();
    ChooseByKeys(t, EntryAt(3, 1), 1);
    ASSERT_TRUE(ViewerDrawing(t, from));
    std::vector<pid_t> viewer = ChildrenOf(reader[0]);
    ASSERT_EQ(viewer.size(), 1u);

    from = t.Output().size();
    kill(viewerAlone ? viewer[0] : reader[0], SIGTSTP);
    const std::string report = "stopped: 148"; // 128 + SIGTSTP
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find(report, from) != std::string::npos; },
                          "the shell's report of the stopped job"));
    size_t stopped = t.Output().find(report, from);
    {
        SCOPED_TRACE("while stopped");
        std::string stretch = t.Output().substr(from, stopped - from);
        EXPECT_EQ(DecModeIn(stretch, 1049), std::optional(false)) << "alternate screen (?1049)";
        EXPECT_EQ(DecModeIn(stretch, 1000), std::optional(false)) << "click reports (?1000)";
        EXPECT_EQ(DecModeIn(stretch, 25), std::optional(true)) << "cursor (?25)";
    }
    // fg: the picture again, then a key (no Enter: raw mode) ends it.
    ASSERT_TRUE(t.WaitFor(
        [&] {
            std::string_view out = std::string_view(t.Output()).substr(stopped);
            size_t back = out.find("\x1b[?1049h");
            return back != out.npos && out.find("\x1b[?2026l", back) != out.npos &&
                   out.size() - back > 2000;
        },
        "the picture drawn again after fg"));
    EXPECT_TRUE(t.AltScreen());
    t.Write("k");
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_NE(t.MouseMode(), 0) << "mouse reports not taken back";
    EXPECT_TRUE(Gone(viewer[0]));
}
std::string WhoIsStopped(const ::testing::TestParamInfo<const char*>& p) {
    return p.param;
}
INSTANTIATE_TEST_SUITE_P(Sent, PictureStopped, ::testing::Values("reader", "viewer"),
                         WhoIsStopped);

TEST(TerminalGone, AHangupOnTheMenuScreenEndsTheReader) {
    Terminal t(Reader());
    ASSERT_TRUE(ToTheMenuScreen(t));
    t.Hangup();
    EXPECT_EQ(t.WaitExit(), ExitStatus::Signalled(SIGHUP));
}

// A closed standard input is no terminal: the reader says so and ends.
TEST(StandardInput, ClosedIsNoTerminal) {
    Options o = Reader();
    o.argv = {"/bin/sh", "-c", "exec \"$0\" <&-", MRV_E2E_PROGRAM};
    Terminal t(o);
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(1)) << t.Dump();
    EXPECT_EQ(t.History().size(), 1u) << "one line of message expected\n" << t.Dump();
    EXPECT_EQ(t.DecMode(1049), std::nullopt) << "terminal modes were touched";
}

// --- A damaged content file.

enum class Article { Reports, Opens, OpensEmpty };
struct Damage {
    const char* name;
    std::function<void(const MagazineCopy&)> make;
    Article article;
    bool asNobody = false; // the file is closed to the reader by its mode
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedContentFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedContentFile, EveryEntryOfTheInformationAndLogosMenusStillComesBack) {
    const Damage& d = GetParam();
    MagazineCopy magazine;
    fs::remove(magazine.File("MRV1.DAT"));
    d.make(magazine);
    Options o = magazine.Reader();
    if (d.asNobody && geteuid() == 0) {
        // chmod does not stop root: the reader runs as nobody instead.
        chmod(magazine.path().c_str(), 0755);
        o.argv.insert(o.argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                       "--clear-groups", "--"});
    }
    Terminal t(o);
    ASSERT_TRUE(ToTheMenuScreen(t));

    size_t from = t.Output().size();
    ChooseByKeys(t, EntryAt(1, 1), 1);
    switch (d.article) {
    case Article::Reports:
        ASSERT_TRUE(ReportSince(t, from, "cannot find article!"));
        break;
    case Article::Opens:
        ASSERT_TRUE(AtArticle(t, "  0%"));
        t.Write(keys::kEnd);
        ASSERT_TRUE(AtArticle(t, "100%"));
        t.Write(keys::kEsc);
        break;
    case Article::OpensEmpty:
        ASSERT_TRUE(t.WaitFor(
            [&] {
                return t.Text(Col(24), Row25(3), 7) == "Title :" &&
                       t.Row(Row25(23)).find("ESC to Quit") != std::string::npos;
            },
            "the article viewer's frame"));
        for (int r = 5; r <= 21; ++r)
            EXPECT_EQ(t.Row(Row25(r)), "") << "text from nowhere on row " << r << "\n" << t.Dump();
        t.Write(keys::kPgDn);
        t.Write(keys::kEsc);
        break;
    }
    ASSERT_TRUE(AtMenuScreen(t, 1));

    // The listings, and a logo of the other menu.
    for (const Entry* e : {&EntryAt(1, 2), &EntryAt(1, 3), &EntryAt(2, 7)}) {
        SCOPED_TRACE(e->label);
        if (e->menu == 2) OpenMenuByKeys(t, 1, 2);
        from = t.Output().size();
        ChooseByKeys(t, *e, e->menu == 1 ? e->select - 1 : 1);
        if (d.article == Article::Reports) {
            ASSERT_TRUE(ReportSince(t, from, "cannot find ascii!"));
        } else {
            ASSERT_TRUE(AtPressAKey(t));
            t.Write("k");
        }
        ASSERT_TRUE(AtMenuScreen(t, e->menu));
        ASSERT_TRUE(Selected(t, *e));
    }
    LeaveThroughTheClosingPicture(t);
}

void CopyCut(const MagazineCopy& m, long size) {
    std::ifstream in(std::string(MRV_E2E_MAGAZINE_DIR) + "/MRV1.DAT", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(m.File("MRV1.DAT"), std::ios::binary) << whole.substr(0, size_t(size));
}

const Damage kDamages[] = {
    {"Empty", [](const MagazineCopy& m) { CopyCut(m, 0); }, Article::OpensEmpty},
    // Past the article's title and author, into its text.
    {"CutInTheArticle", [](const MagazineCopy& m) { CopyCut(m, TextOff[0] + 1500); },
     Article::Opens},
    // Only a regular file is the content file: anything else is reported
    // as missing, without waiting on it or reading from it.
    {"ADirectory", [](const MagazineCopy& m) { fs::create_directory(m.File("MRV1.DAT")); },
     Article::Reports},
    {"AFifo", [](const MagazineCopy& m) { ASSERT_EQ(mkfifo(m.File("MRV1.DAT").c_str(), 0644), 0); },
     Article::Reports},
    {"ALinkToDevZero",
     [](const MagazineCopy& m) { fs::create_symlink("/dev/zero", m.File("MRV1.DAT")); },
     Article::Reports},
    // 4 GiB of zeros and no terminator anywhere: each entry is read only as
    // far as its screen can show.
    {"ASparseFileOf4GiB",
     [](const MagazineCopy& m) {
         std::ofstream(m.File("MRV1.DAT"));
         ASSERT_EQ(truncate(m.File("MRV1.DAT").c_str(), 4LL << 30), 0);
     },
     Article::OpensEmpty},
    {"Unreadable",
     [](const MagazineCopy& m) {
         CopyCut(m, -1);
         chmod(m.File("MRV1.DAT").c_str(), 0);
     },
     Article::Reports, true},
};
INSTANTIATE_TEST_SUITE_P(Files, DamagedContentFile, ::testing::ValuesIn(kDamages), NameOf<Damage>);

// --- A flood of input on every screen.

// 10,000 bytes of every value but those that act on the screens (the answers
// at the title prompt, Enter, Space and Ctrl+L) and those the terminal turns
// into signals (Ctrl+C, Ctrl+Z, Ctrl+\), mixed with whole key sequences and
// broken ones; Esc only starts a sequence. Then a storm of mouse moves and
// wheel turns over the whole terminal and beyond it.
std::vector<std::string> Flood() {
    std::mt19937 rng(20261223);
    const std::string acting = "yYnN\r \x0c\x03\x1a\x1c\x1b";
    const std::vector<std::string> sequences = {"\x1b[A",
                                                "\x1b[B",
                                                "\x1b[C",
                                                "\x1b[D",
                                                "\x1bOA",
                                                "\x1b[5~",
                                                "\x1b[6~",
                                                "\x1b[H",
                                                "\x1b[F",
                                                "\x1b[2~",
                                                "\x1b[3~",
                                                "\x1bOP",
                                                "\x1b[15~",
                                                "\x1b[1;5C",
                                                "\x1bx",
                                                "\x1b[<",
                                                "\x1b[99999999999;",
                                                "\x1b]0;title\x07",
                                                "\x1bP$q\x1b\\",
                                                "\x1b[?1;2c",
                                                "\x1b[I"};
    std::vector<std::string> chunks;
    std::string chunk;
    size_t bytes = 0;
    while (bytes < 10000) {
        std::string piece;
        if (rng() % 8 == 0) {
            piece = sequences[rng() % sequences.size()];
        } else {
            char c;
            do
                c = char(rng() % 256);
            while (acting.find(c) != std::string::npos);
            piece = c;
        }
        bytes += piece.size();
        chunk += piece;
        if (chunk.size() >= 256) chunks.push_back(std::move(chunk)), chunk.clear();
    }
    chunks.push_back(chunk + "x"); // the last sequence ends, broken or not
    std::string storm;
    for (int i = 0; i < 2000; ++i) {
        int b = i % 5 == 0 ? kWheelUp + int(rng() % 2) : kMove;
        int col = int(rng() % 130), row = int(rng() % 70);
        storm += SgrMouse(b, col, row);
        if (storm.size() >= 256) chunks.push_back(std::move(storm)), storm.clear();
    }
    chunks.push_back(storm);
    return chunks;
}

// A terminal that stops reading (a stalled link) while keys still come: the
// reader keeps only the newest frame, and once the terminal reads again it
// gets what turns its screen into that one, not every page between. One
// that never answers gets every frame it can take, and the reader waits on
// it (so long that the PC's keyboard overflows: its screen is not compared).
TEST(Stalled, TheNewestFrameOnceTheTerminalReads) {
    struct Run {
        size_t whileStalled = 0;
        std::vector<std::string> rows;
    };
    auto run = [](Options o, bool stalled) {
        Run r;
        Terminal t(o);
        Choose(t, EntryAt(1, 1));
        EXPECT_TRUE(AtArticle(t, "  0%"));
        size_t before = t.Output().size();
        // Apart, so that each is a frame of its own.
        for (int i = 0; i < 43; ++i) {
            t.Write(i >= 40 ? keys::kDown : i % 2 ? keys::kPgUp : keys::kPgDn);
            if (stalled)
                std::this_thread::sleep_for(30ms);
            else
                t.Pump(30ms);
        }
        if (stalled) std::this_thread::sleep_for(1000ms); // nothing read meanwhile
        EXPECT_TRUE(t.WaitFor([&] { return bool(t.StaysQuietFor(500ms)); }, "the frames read"));
        r.whileStalled = t.Output().size() - before;
        for (int row = 1; row <= 25; ++row)
            r.rows.push_back(t.Text(Col(1), Row25(row), 80));
        return r;
    };
    Options silent = Reader();
    silent.answersAttributes = false;
    Run read = run(Reader(), false), paced = run(Reader(), true), every = run(silent, true);
    EXPECT_EQ(paced.rows, read.rows) << "not the newest screen";
    EXPECT_LT(paced.whileStalled * 2, every.whileStalled)
        << "pages between went out: " << paced.whileStalled << " bytes against "
        << every.whileStalled;
}

struct FloodedScreen {
    const char* name;
    std::function<void(Terminal&)> reach;
    // Where the flood leaves the reader, and how it goes on from there to
    // the menu screen. PRESS A KEY and the picture viewer end on the first
    // byte, and the rest of the flood lands on the menu screen.
    std::function<void(Terminal&)> after;
};

void PrintTo(const FloodedScreen& s, std::ostream* os) {
    *os << s.name;
}

class Flooded : public ::testing::TestWithParam<FloodedScreen> {};

TEST_P(Flooded, TheReaderCarriesOnAndStillAnswers) {
    const FloodedScreen& s = GetParam();
    Terminal t(Reader());
    s.reach(t);
    if (::testing::Test::HasFatalFailure()) return;
    for (const std::string& chunk : Flood())
        t.Write(chunk);
    ASSERT_EQ(t.status(), ExitStatus{}) << "the reader ended\n" << t.Dump();
    s.after(t);
    if (::testing::Test::HasFatalFailure()) return;
    // Usable still: the arrows switch menus, and Esc is the way out. The
    // end of the flood is still being read when the menu screen shows.
    ASSERT_TRUE(AtMenuScreen(t));
    ASSERT_TRUE(t.WaitFor([&] { return bool(t.StaysQuietFor(300ms)); }, "the flood taken in"));
    int open = OpenMenu(t);
    OpenMenuByKeys(t, open, open % 3 + 1);
    LeaveThroughTheClosingPicture(t);
}

const FloodedScreen kFloodedScreens[] = {
    {"TitlePrompt", [](Terminal& t) { ASSERT_TRUE(AtTitlePrompt(t)); },
     [](Terminal& t) {
         ASSERT_TRUE(AtTitlePrompt(t));
         t.Write("y");
     }},
    {"MenuScreen", [](Terminal& t) { ASSERT_TRUE(ToTheMenuScreen(t)); }, [](Terminal&) {}},
    {"Article",
     [](Terminal& t) {
         Choose(t, EntryAt(1, 1));
         ASSERT_TRUE(AtArticle(t));
     },
     [](Terminal& t) {
         ASSERT_TRUE(AtArticle(t));
         t.Write(keys::kEsc);
     }},
    {"PressAKey",
     [](Terminal& t) {
         Choose(t, EntryAt(2, 1));
         ASSERT_TRUE(AtPressAKey(t));
     },
     [](Terminal&) {}},
    {"PictureViewer",
     [](Terminal& t) {
         ASSERT_TRUE(ToTheMenuScreen(t));
         OpenMenuByKeys(t, 1, 3);
         size_t from = t.Output().size();
         ChooseByKeys(t, EntryAt(3, 5), 1);
         ASSERT_TRUE(ViewerDrawing(t, from));
     },
     [](Terminal& t) {
         ASSERT_TRUE(EndViewer(
             t, false, [&] { return t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT"; },
             "the menu screen after the picture"));
     }},
};
INSTANTIATE_TEST_SUITE_P(Screens, Flooded, ::testing::ValuesIn(kFloodedScreens),
                         NameOf<FloodedScreen>);

} // namespace
