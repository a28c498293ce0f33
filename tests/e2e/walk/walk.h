// The whole magazine as a reader goes through it: the screens the walk and
// the robustness tests wait for, the ways to choose an entry with the keys
// or the mouse, and a magazine folder of a test's own.
#pragma once

#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e::walk {

// SGR button codes: a move without buttons, the left button, the wheel up
// (and one more, down).
constexpr int kMove = 35, kLeftButton = 0, kWheelUp = 64;

constexpr Rgb kWhite = RgbOf(0xFFFFFF);

enum class Kind { Article, Listing, Logo, Picture };

// Every entry of the three menus, in menu order, with a piece of its label
// that no other entry has.
struct Entry {
    int menu, select;
    Kind kind;
    std::string label;
};
const std::vector<Entry>& Entries();

// The reader as built, in the build's magazine folder or another one.
Options Reader(const std::string& dir = MRV_E2E_MAGAZINE_DIR);

// A copy of the build's magazine folder (the reader, the data file, the
// picture viewer and the pictures) without the files named, for a reader
// that must not find them beside itself either.
class MagazineCopy {
  public:
    explicit MagazineCopy(const std::vector<std::string>& without = {});
    const std::string& path() const { return dir_.path(); }
    std::string File(std::string_view name) const { return dir_.path() + "/" + std::string(name); }
    Options Reader() const;

  private:
    TempDir dir_{"mrv-e2e-walk"};
};

// --- Screens, each waited for with the harness's timeout.
::testing::AssertionResult AtTitlePrompt(Terminal& t);
// The menu screen with menu `menu` open (0: any menu) and its box drawn.
::testing::AssertionResult AtMenuScreen(Terminal& t, int menu = 0);
// The entry's label highlighted in its open menu box.
::testing::AssertionResult Selected(Terminal& t, const Entry& e);
// The article viewer showing the article, with the percentage given (empty:
// any).
::testing::AssertionResult AtArticle(Terminal& t, std::string_view percent = "");
// The pulsing prompt under a logo or a listing.
::testing::AssertionResult AtPressAKey(Terminal& t);
// The picture viewer has the terminal: the reader's mouse reports are off in
// the output since `from` and the viewer has drawn something.
::testing::AssertionResult ViewerDrawing(Terminal& t, size_t from);
// Ends the picture viewer with a key or a click, and waits until `after`
// holds.
::testing::AssertionResult EndViewer(Terminal& t, bool click, const std::function<bool()>& after,
                                     std::string_view what);
// The reader's report at the top left of the menu screen, written since
// `from`.
::testing::AssertionResult ReportSince(Terminal& t, size_t from, std::string_view message);
// The reader's four lines when the picture viewer cannot be started.
::testing::AssertionResult ViewerReport(Terminal& t, size_t from);
// The farewell lines at the top of the terminal's normal screen, after the
// reader ended with status 0.
void ExpectFarewell(Terminal& t);

// --- Ways through the menus.
// The menu open on the menu screen, 0 when none is.
int OpenMenu(const Terminal& t);
// Opens a menu with the arrow keys from the one that is open.
void OpenMenuByKeys(Terminal& t, int from, int to);
// Opens a menu with a click on its title in the toolbar.
void OpenMenuByClick(Terminal& t, int menu);
// Selects an entry of the open menu with Down from entry `from`, or by
// pointing at it, and chooses it with Enter or a click.
void ChooseByKeys(Terminal& t, const Entry& e, int from);
void ChooseByMouse(Terminal& t, const Entry& e);

// The processes the program started that still run (not yet reaped ones
// count as ended).
std::vector<pid_t> ChildrenOf(pid_t parent);
bool Gone(pid_t pid);
// Waits with the harness's timeout for the process to end, whether the
// terminal's program still runs or not.
bool WaitGone(pid_t pid);

} // namespace e2e::walk
