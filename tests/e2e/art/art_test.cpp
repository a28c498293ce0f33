// Logos and pictures in a real terminal: a logo plays to its prompt, the
// picture viewer gets the terminal and gives it back, the report when there
// is no viewer, and a logo that asks the terminal for things.
#include "tests/e2e/colours.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

::testing::AssertionResult AtMenuScreen(Terminal& t, std::chrono::milliseconds timeout = kTimeout) {
    return t.WaitForTextAt(Col(26), Row50(25), "Press ESC to QUIT", timeout);
}

void StartMenuScreen(Terminal& t) {
    ASSERT_TRUE(t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:"));
    t.Write("y");
    ASSERT_TRUE(AtMenuScreen(t));
}

// Opens menu `menu` (1-3) from the first one with the Right arrow, once the
// toolbar is drawn.
::testing::AssertionResult OpenMenu(Terminal& t, int menu) {
    auto toolbar =
        t.WaitFor([&] { return t.Text(Col(20), Row50(50), 11) == "Information"; }, "the toolbar");
    if (!toolbar) return toolbar;
    for (int m = 1; m < menu; ++m)
        t.Write(keys::kRight);
    const int titleCol[] = {20, 36, 45};
    return t.WaitFor([&] { return t.CellAt(Col(titleCol[menu - 1]), Row50(50)).fg == kWhite; },
                     "menu " + std::to_string(menu) + " open");
}

// A magazine folder of the test's own: the content file of the build (or
// one given), and a picture viewer or none.
class Magazine {
  public:
    explicit Magazine(const std::string& dataFile = "") {
        fs::path data = dir_.path() + "/MRV1.DAT";
        if (dataFile.empty())
            fs::copy_file(fs::path(MRV_E2E_MAGAZINE_DIR) / "MRV1.DAT", data);
        else
            std::ofstream(data, std::ios::binary) << dataFile;
    }
    // A stand-in viewer: it notes its arguments and whether it was given a
    // terminal in its normal modes, shows a line, and ends on a key.
    void StandInViewer() {
        fs::path viewer = dir_.path() + "/MRV2.DAT";
        std::ofstream(viewer)
            << "#!/bin/sh\n"
               "printf '%s\\n' \"$0\" \"$@\" >> args.txt\n"
               "stty -a | tr ' ;' '\\n\\n' | grep -x -E -e '-?icanon' -e '-?echo' "
               ">> args.txt\n"
               "stty -icanon -echo min 1\n"
               "printf 'STAND-IN VIEWER'\n"
               "dd bs=1 count=1 >/dev/null 2>&1\n"
               "stty icanon echo\n";
        fs::permissions(viewer, fs::perms::owner_all);
    }
    std::vector<std::string> Noted() const {
        std::ifstream in(dir_.path() + "/args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    const std::string& path() const { return dir_.path(); }
    // The reader copied into the folder, which is then the reader's own:
    // the viewer is looked for beside it, never in a magazine folder as
    // such.
    Options OwnReader() const {
        fs::path copy = dir_.path() + "/mrv";
        if (!fs::exists(copy)) fs::copy_file(MRV_E2E_PROGRAM, copy);
        Options o;
        o.argv = {copy.string()};
        o.cwd = dir_.path();
        return o;
    }
    // The stand-in viewer's own name for itself ($0): its path.
    std::string ViewerPath() const { return (fs::canonical(dir_.path()) / "MRV2.DAT").string(); }

  private:
    TempDir dir_{"mrv-e2e-art"};
};

// The control sequences (CSI ... final byte) in a stretch of output.
std::vector<std::string> ControlSequences(std::string_view out) {
    std::vector<std::string> found;
    for (size_t at = out.find("\x1b["); at != std::string_view::npos;
         at = out.find("\x1b[", at + 1)) {
        size_t end = at + 2;
        while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E))
            ++end;
        if (end < out.size()) found.emplace_back(out.substr(at, end - at + 1));
    }
    return found;
}

const std::vector<std::string> kClosingArgs = {"MRV2.DAT", "-SUPPRESS",   "-Q",
                                               "-M",       "320x200x256", "MRV11.DAT"};

TEST(Art, ALogoBuildsUpAndWaitsAtThePrompt) {
    Terminal t(Reader());
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 2));
    t.Write(keys::kEnter);
    ASSERT_TRUE(t.WaitForTextAt(Col(35), Row25(25), "PRESS A KEY"));
    EXPECT_EQ(t.Text(Col(31), Row25(25), 3), ".oO");
    EXPECT_EQ(t.Text(Col(47), Row25(25), 3), "Oo.");
    EXPECT_EQ(t.CellAt(Col(31), Row25(25)).fg, kDarkGrey);
    EXPECT_EQ(t.CellAt(Col(32), Row25(25)).fg, kLightGrey);
    EXPECT_EQ(t.CellAt(Col(33), Row25(25)).fg, kWhite);
    // It pulses: white, then greys.
    EXPECT_TRUE(t.WaitFor([&] { return t.CellAt(Col(35), Row25(25)).fg == kWhite; }, "white"));
    EXPECT_TRUE(
        t.WaitFor([&] { return t.CellAt(Col(35), Row25(25)).fg == kDarkGrey; }, "dark grey"));
    t.Write("x");
    ASSERT_TRUE(AtMenuScreen(t));
    // The backdrop comes first, then the toolbar and the box.
    EXPECT_TRUE(t.WaitFor([&] { return t.CellAt(Col(36), Row50(50)).fg == kWhite; },
                          "Logos still open after the logo"));
}

TEST(Art, TheClosingPictureRunsTheViewerWithTheTerminalHandedOver) {
    Magazine mag;
    mag.StandInViewer();
    Terminal t(mag.OwnReader());
    StartMenuScreen(t);
    t.Write(keys::kEsc);
    ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
    EXPECT_EQ(t.MouseMode(), 0) << "mouse reports still on while the viewer runs";
    // As the shell had it: the viewer's own alternate screen is its own.
    EXPECT_FALSE(t.AltScreen());
    t.Write("k");
    ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    std::vector<std::string> want = kClosingArgs;
    want[0] = mag.ViewerPath();
    want.insert(want.end(), {"icanon", "echo"}); // the terminal in its normal modes
    EXPECT_EQ(mag.Noted(), want);
    EXPECT_EQ(t.History(),
              (std::vector<std::string>{"Morvane (MRV) · Issue #1", "May the shaka be with you!"}))
        << t.Dump();
}

TEST(Art, APictureEntryHandsTheTerminalToTheViewerAndTakesItBack) {
    Magazine mag;
    mag.StandInViewer();
    Terminal t(mag.OwnReader());
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 3));
    t.Write(keys::kDown);
    t.Write(keys::kDown);
    t.Write(keys::kEnter); // entry 3, labelled 16 colours
    ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
    EXPECT_EQ(t.MouseMode(), 0);
    t.Write("k");
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_TRUE(t.AltScreen());
    EXPECT_NE(t.MouseMode(), 0) << "mouse reports not taken back";
    EXPECT_FALSE(t.Contains("STAND-IN VIEWER")) << "not redrawn in full\n" << t.Dump();
    std::vector<std::string> noted = mag.Noted();
    ASSERT_GE(noted.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(noted.begin(), noted.begin() + 6),
              (std::vector<std::string>{mag.ViewerPath(), "-SUPPRESS", "-Q", "-M", "640x480x256",
                                        "MRV5.DAT"}));
    // Keys reach the reader again one by one, in raw mode: Esc alone leaves.
    t.Write(keys::kEsc);
    ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
    t.Write("k");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
}

// The menu screen with Feature VGA Art open as far as its entry 3, on the
// box's row 33: a click there lands on it, not on the box still zooming open.
void ShowPictureEntries(Terminal& t) {
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 3));
    ASSERT_TRUE(t.WaitFor(
        [&] { return t.Text(Col(18), Row50(33), 45).find("640x480x16") != std::string::npos; },
        "entry 3 of the box"));
}

// mlterm and cool-retro-term send no motion reports, only the click: the
// click still runs the entry it lands on (entry 3 here), not the one that
// was highlighted.
TEST(Art, AClickWithNoMoveBeforeItRunsTheEntryItLandsOn) {
    Magazine mag;
    mag.StandInViewer();
    Terminal t(mag.OwnReader());
    ASSERT_NO_FATAL_FAILURE(ShowPictureEntries(t));
    t.Write(SgrMouse(0, Col(40), Row50(33)) + SgrMouse(0, Col(40), Row50(33), false));
    ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
    std::vector<std::string> noted = mag.Noted();
    ASSERT_GE(noted.size(), 6u);
    EXPECT_EQ(noted[5], "MRV5.DAT") << "another entry ran";
    t.Write("k");
    ASSERT_TRUE(AtMenuScreen(t));
    t.Write(keys::kEsc);
    ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
    t.Write("k");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
}

// A click whose release the viewer read, not the reader: back on the menu
// screen the button is no longer held, whatever form the terminal's next
// plain move takes (xterm's 35 says no button, urxvt's 32 names the left
// one), so the move only moves the highlight, and runs no entry.
TEST(Art, AfterAPictureOpenedByAClickTheNextMoveRunsNothing) {
    for (int move : {35, 32}) {
        SCOPED_TRACE("a plain move reported as " + std::to_string(move));
        Magazine mag;
        mag.StandInViewer();
        Terminal t(mag.OwnReader());
        ASSERT_NO_FATAL_FAILURE(ShowPictureEntries(t));
        t.Write(SgrMouse(0, Col(40), Row50(33))); // the press; the viewer has the release
        ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
        t.Write("k");
        ASSERT_TRUE(AtMenuScreen(t));
        t.Write(SgrMouse(move, Col(40), Row50(35)));
        EXPECT_TRUE(t.WaitFor(
            [&] {
                for (int col = 18; col <= 62; ++col)
                    if (t.CellAt(Col(col), Row50(35)).fg == RgbOf(0x55FFFF)) return true;
                return false;
            },
            "entry 4 highlighted under the pointer"));
        t.Write(keys::kEsc);
        ASSERT_TRUE(t.WaitForText("STAND-IN VIEWER"));
        t.Write("k");
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        std::vector<std::string> noted = mag.Noted();
        // Each run notes its six arguments and two modes: the picture, then
        // the closing one.
        ASSERT_EQ(noted.size(), 16u) << ::testing::PrintToString(noted);
        EXPECT_EQ(noted[5], "MRV5.DAT");
        EXPECT_EQ(noted[13], "MRV11.DAT");
    }
}

TEST(Art, ThePictureViewerOfTheBuildDrawsAndReturnsOnAKey) {
    ASSERT_TRUE(fs::exists(fs::path(MRV_E2E_MAGAZINE_DIR) / "MRV2.DAT"))
        << "the picture viewer was not built into " << MRV_E2E_MAGAZINE_DIR;
    Terminal t(Reader());
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 3));
    size_t from = t.Output().size();
    t.Write(keys::kEnter);
    ASSERT_TRUE(t.WaitFor(
        [&] {
            return DecModeIn(std::string_view(t.Output()).substr(from), 1003) ==
                       std::optional(false) &&
                   t.Output().size() > from + 2000;
        },
        "the viewer drawing"));
    // A key that the menu screen ignores (Space would choose the picture
    // again), typed until the viewer has taken one.
    for (int tries = 0; tries < 20 && !AtMenuScreen(t, 500ms); ++tries)
        t.Write("x");
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_NE(t.MouseMode(), 0);
}

// The way out with a viewer that cannot be started.
void ExpectTheReportThenTheFarewell(const Options& o) {
    Terminal t(o);
    StartMenuScreen(t);
    t.Write(keys::kEsc);
    ASSERT_TRUE(t.WaitForText("press any key to continue"));
    int row = t.FindRow("ERROR: MRV2.DAT does not exist, or not enough memory!");
    ASSERT_GT(row, 0) << t.Dump();
    std::string free = t.Row(row + 1), nearFree = t.Row(row + 2);
    unsigned long long a = 0, b = 0;
    ASSERT_EQ(std::sscanf(free.c_str() + free.find("Free"), "Free Memory: %llu bytes free", &a), 1)
        << free;
    ASSERT_EQ(std::sscanf(nearFree.c_str() + nearFree.find("Free"),
                          "Free Near Memory: %llu bytes free", &b),
              1)
        << nearFree;
    EXPECT_GT(a, 0u) << "no free memory counted";
    EXPECT_EQ(a, b) << "one heap, one count";
    t.Write("k");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.History().back(), "May the shaka be with you!") << t.Dump();
}

// Without a viewer that can be started from the magazine folder: the four
// lines, a key, and the way out goes on. One on the search path is not
// looked for, and a file that cannot be run is not handed to a shell.
TEST(Art, WithoutTheViewerTheReportAppearsAndEscStillEndsWithTheFarewell) {
    enum class Viewer { None, NotExecutable, NoInterpreterLine, OnThePath };
    for (Viewer v :
         {Viewer::None, Viewer::NotExecutable, Viewer::NoInterpreterLine, Viewer::OnThePath}) {
        SCOPED_TRACE(int(v));
        Magazine mag, elsewhere;
        Options o = mag.OwnReader();
        if (v == Viewer::NotExecutable || v == Viewer::NoInterpreterLine) {
            mag.StandInViewer();
            std::string script = mag.path() + "/MRV2.DAT";
            if (v == Viewer::NotExecutable)
                fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
            else
                std::ofstream(script) << "printf 'STAND-IN VIEWER'\n";
        } else if (v == Viewer::OnThePath) {
            elsewhere.StandInViewer();
            o.env.emplace_back("PATH", elsewhere.path() + ":" + std::getenv("PATH"));
        }
        ExpectTheReportThenTheFarewell(o);
        EXPECT_TRUE(mag.Noted().empty() && elsewhere.Noted().empty()) << "a viewer ran";
    }
}

// A folder that holds the content file is the magazine's, and may be
// anyone's: a program named MRV2.DAT in it is never run, the viewer
// installed with the reader is.
TEST(Art, AViewerPlantedInTheMagazineFolderIsNeverRun) {
    Magazine mag;
    mag.StandInViewer();
    Terminal t(Reader(mag.path()));
    StartMenuScreen(t);
    t.Write(keys::kEsc);
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_TRUE(mag.Noted().empty()) << "the planted viewer ran";
    EXPECT_FALSE(t.Contains("STAND-IN VIEWER")) << t.Dump();
}

// A logo that asks for a title, the clipboard, reports and window changes,
// and reassigns keys: none of it reaches the terminal, and no answer reaches
// the keyboard (libvterm would answer a position report at once, and the
// answer would end the prompt).
TEST(Art, AHostileLogoLeavesTheTerminalsTitleAndKeyboardAlone) {
    const std::string hostile = "\x1b]0;OWNED\x07\x1b]2;OWNED\x1b\\\x1b]52;c;ZWNobyBoaQ==\x07"
                                "\x1b[6n\x1b[5n\x1b[c\x1b[21t\x1b[8;10;20t\x1b[2t"
                                "\x1b[65;\"echo owned\";13p\x1bP+q544e\x1b\\hostile logo";
    Magazine mag(std::string("\xFA") + hostile + "\xFA");
    // A terminal that never answers the device attributes: the reader's own
    // question after a frame would be the logo's bytes.
    Options o = Reader(mag.path());
    o.answersAttributes = false;
    Terminal t(o);
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 2));
    size_t from = t.Output().size();
    t.Write(keys::kEnter);
    ASSERT_TRUE(t.WaitForTextAt(Col(35), Row25(25), "PRESS A KEY"));
    EXPECT_TRUE(t.Contains("hostile logo")) << t.Dump();
    // A second of the prompt on its own: nothing typed itself.
    EXPECT_FALSE(t.WaitFor([&] { return t.Text(Col(35), Row25(25), 11) != "PRESS A KEY"; },
                           "the prompt ending by itself", 1s))
        << t.Dump();
    std::string_view out = std::string_view(t.Output()).substr(from);
    // The title and the clipboard are OSC strings, the requests DCS
    // strings; reports, window operations and key changes end in n, c, t, p.
    for (std::string_view bad : {"\x1b]", "\x1bP"})
        EXPECT_EQ(out.find(bad), std::string_view::npos)
            << ::testing::PrintToString(std::string(bad)) << " reached the terminal";
    for (const std::string& seq : ControlSequences(out))
        EXPECT_EQ(std::string("nctp").find(seq.back()), std::string::npos)
            << ::testing::PrintToString(seq) << " reached the terminal";
    EXPECT_TRUE(t.Contains("0;OWNED")) << "the title request is not shown as text\n" << t.Dump();
    t.Write("A");
    ASSERT_TRUE(AtMenuScreen(t));
    EXPECT_FALSE(t.Contains("echo owned")) << "the reassigned key typed its text\n" << t.Dump();
}

// A key while the logo builds up stops it, most likely inside one of its long
// colour sequences: what the screen shows then is the logo so far and the
// prompt, never the colour reset as text.
TEST(Art, AKeyThatStopsALogoInsideASequenceLeavesNoResetAsText) {
    std::string logo = "abc";
    while (logo.size() < 15000)
        logo += "\x1b[1;" + std::string(1000, '3') + "m";
    Magazine mag("\xFA" + logo + "\xFA");
    Terminal t(Reader(mag.path()));
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 2));
    t.Write(keys::kEnter);
    ASSERT_TRUE(t.WaitForTextAt(Col(1), Row25(1), "abc"));
    t.Write("k");
    ASSERT_TRUE(t.WaitForTextAt(Col(35), Row25(25), "PRESS A KEY"));
    EXPECT_EQ(t.Text(Col(1), Row25(1), 80), "abc" + std::string(77, ' ')) << t.Dump();
    t.Write("k");
    ASSERT_TRUE(AtMenuScreen(t));
}

// The prompt looks at the button once a cycle of 400 ms, 200 ms into it,
// and counts a press made since its reading before: so quick clicks (press
// and release in one read) every 50 ms end it within a cycle or so, and so
// does a button held down, the release coming only once the menu is back.
TEST(Art, QuickClicksOrAHeldButtonEndThePrompt) {
    Terminal t(Reader());
    StartMenuScreen(t);
    ASSERT_TRUE(OpenMenu(t, 2));
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "a button held" : "a click every 50 ms");
        t.Write(keys::kEnter);
        ASSERT_TRUE(t.WaitForTextAt(Col(35), Row25(25), "PRESS A KEY"));
        std::string press = SgrMouse(0, Col(60), Row25(10));
        std::string release = SgrMouse(0, Col(60), Row25(10), false);
        if (held) {
            t.Write(press);
            ASSERT_TRUE(AtMenuScreen(t)) << t.Dump();
            t.Write(release);
        } else {
            ASSERT_TRUE(t.WaitFor(
                [&] {
                    t.Write(press + release);
                    return t.Text(Col(35), Row25(25), 11) != "PRESS A KEY";
                },
                "the prompt ended by the clicks"));
            ASSERT_TRUE(AtMenuScreen(t)) << t.Dump();
        }
    }
}

} // namespace
