/*
 * Drives the reader through a terminal and waits for what it shows, so that a test can walk the
 * menus, pictures and article like a person. The screen checks poll a condition over the screen
 * text, cell colours or raw output and return a gtest result. The menu helpers send keys or mouse
 * reports and then use those checks, so a step is confirmed before the next input goes out. Find
 * and the Entries table tie both halves together: labels from the table are located on the screen,
 * then clicked or tested for highlight. The last functions read /proc to tell which processes
 * still run.
 */
#include "tests/e2e/walk/walk.h"

#include "tests/e2e/colours.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace e2e::walk {

namespace fs = std::filesystem;

namespace {

// Where the menu titles start on the toolbar, row 50.
constexpr int kTitleCol[] = {20, 36, 45};
// Lengths of the titles at the same index in kTitleCol; a click aims at the middle of a title with
// them.
constexpr int kTitleLen[] = {11, 5, 15};

// Where a text stands on the 80x50 screen: its terminal column and row, 0
// when it is not there.
std::pair<int, int> Find(const Terminal& t, std::string_view text) {
    // Searches from the top down and returns the first match, so a text that stands on several
    // rows yields the highest one.
    for (int row = Row50(1); row <= Row50(50); ++row) {
        std::string line = t.Row(row);
        // A byte offset, not a column: box-drawing characters take several bytes in UTF-8 but one
        // cell.
        size_t at = line.find(text);
        if (at == std::string::npos) continue;
        // A cell per character: count the UTF-8 lead bytes before it.
        int col = 1;
        // Continuation bytes (10xxxxxx) add nothing. With one three-byte character and a space
        // before the text, `at` is 4 and the column comes out as 1 + 1 + 1 = 3.
        for (size_t i = 0; i < at; ++i)
            col += (uint8_t(line[i]) & 0xC0) != 0x80;
        return {col, row};
    }
    return {0, 0};
}

} // namespace

// Keep the rows of a menu in `select` order: AtMenuScreen takes the last row of a menu as the
// bottom of its box, and ChooseByKeys counts Down presses from `select`. The list is built once
// and lives until the program ends, so references to its entries stay valid.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {1, 1, Kind::Article, "Our Humble Beginning"},
        {1, 2, Kind::Listing, "Site Listing"},
        {1, 3, Kind::Listing, "Member Listing"},
        {2, 1, Kind::Logo, "by Krait [Opal]"},
        {2, 2, Kind::Logo, "by Orrin [Velvet Vault]"},
        {2, 3, Kind::Logo, "by Cinder [Apiary]"},
        {2, 4, Kind::Logo, "by Thessaly [Sable Wire]"},
        {2, 5, Kind::Logo, "by Noxel [Glim]"},
        {2, 6, Kind::Logo, "by Lumo [Fernhaze]"},
        {2, 7, Kind::Logo, "by Wintermoth"},
        {3, 1, Kind::Picture, "by Tallow [Opal]"},
        {3, 2, Kind::Picture, "by Jink [Rue]"},
        {3, 3, Kind::Picture, "by Paragon [Opal/Rue/Apiary]"},
        {3, 4, Kind::Picture, "by Velleity [Glim]"},
        {3, 5, Kind::Picture, "by Gorse [Fernhaze]"},
        {3, 6, Kind::Picture, "by Pyrites [Apiary]"},
        {3, 7, Kind::Picture, "by Vesper [Sable Wire]"},
        {3, 8, Kind::Picture, "by Mallow [Opal]"},
    };
    return entries;
}

Options Reader(const std::string& dir) {
    Options o;
    o.argv = {dir + "/mrv"};
    o.cwd = dir;
    return o;
}

MagazineCopy::MagazineCopy(const std::vector<std::string>& without) {
    for (const fs::directory_entry& f : fs::directory_iterator(MRV_E2E_MAGAZINE_DIR)) {
        std::string name = f.path().filename().string();
        // Compares names at the top level of the folder only; a subfolder that is not named is
        // copied with everything in it.
        if (std::find(without.begin(), without.end(), name) != without.end()) continue;
        fs::copy(f.path(), dir_.path() + "/" + name, fs::copy_options::recursive);
    }
}

Options MagazineCopy::Reader() const {
    return walk::Reader(dir_.path());
}

::testing::AssertionResult AtTitlePrompt(Terminal& t) {
    return t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:");
}

::testing::AssertionResult AtMenuScreen(Terminal& t, int menu) {
    std::string what = "the menu screen";
    if (menu) what += " with menu " + std::to_string(menu) + " open";
    return t.WaitFor(
        [&] {
            if (t.Text(Col(26), Row50(25), 17) != "Press ESC to QUIT") return false;
            if (t.Text(Col(20), Row50(50), 11) != "Information") return false;
            for (int m = 1; m <= 3; ++m) {
                // With `menu` 0 each of the three is tried, and one that is open and fully drawn
                // is enough.
                if (menu && m != menu) continue;
                if (!(t.CellAt(Col(kTitleCol[m - 1]), Row50(50)).fg == kWhite)) continue;
                // The box is drawn in full: its last entry is there.
                const Entry* last = nullptr;
                for (const Entry& e : Entries())
                    if (e.menu == m) last = &e;
                if (Find(t, last->label).second != 0) return true;
            }
            return false;
        },
        what);
}

::testing::AssertionResult Selected(Terminal& t, const Entry& e) {
    return t.WaitFor(
        [&] {
            auto [col, row] = Find(t, e.label);
            // Row 0 means the label is not drawn yet, so the wait goes on instead of reading a
            // cell that has no place.
            if (row == 0) return false;
            // The last letter: the mouse pointer stands on the first.
            Cell c = t.CellAt(col + int(e.label.size()) - 1, row);
            return c.fg == kSelected.fg && c.bg == kSelected.bg;
        },
        "\"" + e.label + "\" highlighted");
}

::testing::AssertionResult AtArticle(Terminal& t, std::string_view percent) {
    return t.WaitFor(
        [&] {
            return t.Text(Col(32), Row25(3), 20) == "Our Humble Beginning" &&
                   (percent.empty() || t.Text(Col(70), Row25(3), 4) == percent);
        },
        "the article" + (percent.empty() ? "" : " at " + std::string(percent)));
}

::testing::AssertionResult AtPressAKey(Terminal& t) {
    return t.WaitForTextAt(Col(35), Row25(25), "PRESS A KEY");
}

::testing::AssertionResult ViewerDrawing(Terminal& t, size_t from) {
    return t.WaitFor(
        [&] {
            // `from` is an offset into the output, taken before the step that starts the viewer;
            // it must not exceed the output's length, or substr throws.
            std::string_view out = std::string_view(t.Output()).substr(from);
            // The mode must have been switched off explicitly since `from`; no mention of it does
            // not count. The size condition keeps the switch alone from passing as a drawing.
            return DecModeIn(out, 1003) == std::optional(false) && out.size() > 2000;
        },
        "the picture viewer drawing");
}

::testing::AssertionResult EndViewer(Terminal& t, bool click, const std::function<bool()>& after,
                                     std::string_view what) {
    const int col = Col(40), row = Row25(12);
    if (click)
        t.Write(SgrMouse(kLeftButton, col, row) + SgrMouse(kLeftButton, col, row, false));
    else
        t.Write("k");
    // The program's exit ends the wait as well, so success does not prove that `after` holds; a
    // caller that cares has to look at the status too.
    return t.WaitFor([&] { return after() || t.status().how != ExitStatus::How::Running; }, what);
}

::testing::AssertionResult ReportSince(Terminal& t, size_t from, std::string_view message) {
    return t.WaitFor(
        [&] {
            // The output since `from` shows that the report is new, the cells that it stands on
            // the screen now. "ERROR: " fills columns 1 to 7, hence the message at 8.
            return t.Output().find(message, from) != std::string::npos &&
                   t.Text(Col(1), Row50(1), 7) == "ERROR: " &&
                   t.Text(Col(8), Row50(1), int(message.size())) == message;
        },
        "the report \"ERROR: " + std::string(message) + "\" on the menu screen");
}

::testing::AssertionResult ViewerReport(Terminal& t, size_t from) {
    return t.WaitFor(
        [&] {
            return t.Output().find("press any key to continue", from) != std::string::npos &&
                   t.Contains("ERROR: MRV2.DAT does not exist, or not enough memory!") &&
                   t.Contains("press any key to continue");
        },
        "the report that the picture viewer cannot be started");
}

void ExpectFarewell(Terminal& t) {
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    // The reader's own reports on standard error may follow (a content file
    // it could not read).
    std::vector<std::string> history = t.History();
    size_t farewell = 0;
    // When the line is missing, `farewell` ends up equal to the size, and the ASSERT_GE below
    // returns before anything is indexed past the end.
    while (farewell < history.size() && history[farewell] != "Morvane (MRV) · Issue #1")
        ++farewell;
    EXPECT_EQ(farewell, 0u) << "the farewell is not at the top\n" << t.Dump();
    ASSERT_GE(history.size(), farewell + 2) << t.Dump();
    EXPECT_EQ(history[farewell + 1], "May the shaka be with you!") << t.Dump();
    if (history.size() > farewell + 2) {
        // One empty line, then the report.
        EXPECT_EQ(history[farewell + 2], "") << t.Dump();
        ASSERT_GT(history.size(), farewell + 3) << t.Dump();
        EXPECT_EQ(history[farewell + 3].rfind("mrv: ", 0), 0u) << t.Dump();
    } else {
        // Two farewell lines on rows 1 and 2 and an empty row 3 leave the cursor at column 1 of
        // row 4.
        EXPECT_EQ(t.Cursor(), std::pair(1, 4)) << "not one empty line after the farewell";
    }
    ExpectTerminalGivenBack(t);
}

// Looks once without waiting, so call it when the menu screen is known to be drawn.
int OpenMenu(const Terminal& t) {
    for (int m = 1; m <= 3; ++m)
        if (t.CellAt(Col(kTitleCol[m - 1]), Row50(50)).fg == kWhite) return m;
    return 0;
}

void OpenMenuByKeys(Terminal& t, int from, int to) {
    // Right wraps from menu 3 to menu 1: from 2 to 1 goes 2, 3, 1 with two presses. Both numbers
    // must be 1 to 3, since a `to` outside that range is never reached.
    for (int m = from; m != to; m = m % 3 + 1)
        t.Write(keys::kRight);
    EXPECT_TRUE(AtMenuScreen(t, to));
}

void OpenMenuByClick(Terminal& t, int menu) {
    // Menu 1 is clicked at column 20 + 11 / 2 = 25, menu 3 at 45 + 15 / 2 = 52.
    int col = Col(kTitleCol[menu - 1] + kTitleLen[menu - 1] / 2);
    t.Write(SgrMouse(kLeftButton, col, Row50(50)) + SgrMouse(kLeftButton, col, Row50(50), false));
    EXPECT_TRUE(AtMenuScreen(t, menu));
}

void ChooseByKeys(Terminal& t, const Entry& e, int from) {
    // Moves down only: from 1 to entry 3 takes two presses, and a `from` at or below the entry
    // sends none.
    for (int s = from; s < e.select; ++s)
        t.Write(keys::kDown);
    // Enter goes out only once the highlight is on the entry; otherwise it could choose a
    // neighbour.
    ASSERT_TRUE(Selected(t, e));
    t.Write(keys::kEnter);
}

void ChooseByMouse(Terminal& t, const Entry& e) {
    auto [col, row] = Find(t, e.label);
    ASSERT_NE(row, 0) << "\"" << e.label << "\" is not on the menu screen\n" << t.Dump();
    // Pointing comes first and the click waits for the highlight, so the hover itself is tested
    // too.
    t.Write(SgrMouse(kMove, col, row));
    ASSERT_TRUE(Selected(t, e));
    t.Write(SgrMouse(kLeftButton, col, row) + SgrMouse(kLeftButton, col, row, false));
}

namespace {

// A file of /proc whole, or "" when it cannot be read: a process may end
// between the open and the read, which then fails with ESRCH (a stream
// would throw).
std::string ReadProc(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[1024];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Drops what was read before the failure, so a caller gets the whole file or nothing.
        if (n < 0) text.clear();
        break;
    }
    close(fd);
    return text;
}

} // namespace

// Finds direct children only, by comparing the parent field of each process; grandchildren are not
// listed.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* d = readdir(proc)) {
        pid_t pid = pid_t(std::atoi(d->d_name));
        // Names that are not numbers, such as "self", give 0 and are skipped.
        if (pid <= 0) continue;
        std::string stat = ReadProc("/proc/" + std::string(d->d_name) + "/stat");
        // pid (comm) state ppid ...: the name may hold spaces and brackets.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // Starts after ") ": "42 (a) b) S 7 ..." leaves "S 7 ...", so the state is S and the
        // parent 7.
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != 'Z') found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// A zombie keeps its /proc entry until it is reaped, so the state letter is checked as well as the
// missing file. In "42 (mrv) Z 7" the bracket is at 7 and the state at 9.
bool Gone(pid_t pid) {
    std::string stat = ReadProc("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() &&
                            (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
}

} // namespace e2e::walk

namespace e2e::walk {

bool WaitGone(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // Polls /proc every 10 ms, which also works for a process that is not a child of the test,
    // where waitpid would fail.
    while (!Gone(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(10 * 1000);
    }
    return true;
}

} // namespace e2e::walk
