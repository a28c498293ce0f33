// "Our Humble Beginning" in a real terminal: chosen on the menu screen, read
// with keys and the mouse, and left for the menu screen again.
#include "program/article/textoff.h"
#include "tests/e2e/colours.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace program;

namespace {

using namespace e2e;

constexpr int kLeftButton = 0;

// The lines of the shipped article: its body, after the title's and the
// author's 0xFA, is lines ended by CR LF up to the closing 0xFA.
int ArticleLines() {
    std::ifstream in(std::string(MRV_E2E_MAGAZINE_DIR) + "/MRV1.DAT", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = size_t(TextOff[0]) + 1;
    for (int field = 0; field < 2; ++field)
        pos = file.find('\xFA', pos) + 1;
    int lines = 0;
    for (; pos < file.size() && file[pos] != '\xFA'; ++pos)
        lines += file[pos] == '\n';
    return lines;
}

std::string Percent(int currentline, int lastline) {
    char s[8];
    std::snprintf(s, sizeof s, "%3d%%", 100 * currentline / lastline);
    return s;
}

// Where the label of the first entry of the Information menu stands on the
// menu screen, 0 when it is not there.
std::pair<int, int> FirstEntry(const Terminal& t) {
    int row = t.FindRow("Our Humble Beginning");
    if (row == 0) return {0, 0};
    return {int(t.Row(row).find("Our Humble Beginning")) + 1, row};
}

::testing::AssertionResult AtMenuScreen(Terminal& t) {
    return t.WaitFor(
        [&] {
            return t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT" &&
                   t.Text(Col(20), Row50(50), 11) == "Information" && FirstEntry(t).second != 0;
        },
        "the menu screen with the Information menu open");
}

// Row 3 of the 25-row screen: the title from column 32, the percentage in
// columns 70 to 73.
::testing::AssertionResult ShowsPercent(Terminal& t, const std::string& percent) {
    return t.WaitForTextAt(Col(70), Row25(3), percent);
}

// From the title prompt to the open article, as a reader gets there.
::testing::AssertionResult OpenArticle(Terminal& t) {
    if (auto r = t.WaitForTextAt(Col(54), Row25(23), "Yer' Choice:"); !r) return r;
    t.Write("y");
    if (auto r = AtMenuScreen(t); !r) return r;
    t.Write(keys::kEnter);
    return t.WaitForTextAt(Col(32), Row25(3), "Our Humble Beginning");
}

TEST(Article, EnterOnTheFirstEntryOpensTheReaderAtTheTop) {
    Terminal t(Reader());
    ASSERT_TRUE(OpenArticle(t));
    EXPECT_TRUE(ShowsPercent(t, "  0%"));
    EXPECT_EQ(t.Text(Col(32), Row25(2), 17), "Quillon of Apiary");
    EXPECT_EQ(t.Text(Col(24), Row25(3), 7), "Title :");
    EXPECT_EQ(t.CellAt(Col(32), Row25(3)).fg, kLightMagenta) << "the 'O' of the title";
    EXPECT_EQ(t.CellAt(Col(33), Row25(3)).fg, kMagenta) << "the 'u' of the title";
    EXPECT_NE(t.Row(Row25(23)).find("ESC to Quit"), std::string::npos) << t.Dump();
    int shown = 0;
    for (int r = 5; r <= 21; ++r)
        shown += !t.Row(Row25(r)).empty();
    EXPECT_GT(shown, 10) << "the text window is nearly empty\n" << t.Dump();
    EXPECT_GE(t.FindRow("OUR HUMBLE BEGINNING"), Row25(5)) << t.Dump();
}

TEST(Article, PgDnEndAndAClickOnDownMoveThePercentage) {
    const int lastline = ArticleLines();
    ASSERT_GT(lastline, 33) << "the article is shorter than two pages";
    Terminal t(Reader());
    ASSERT_TRUE(OpenArticle(t));
    ASSERT_TRUE(ShowsPercent(t, "  0%"));
    std::string top = t.Row(Row25(5));
    t.Write(keys::kPgDn);
    EXPECT_TRUE(ShowsPercent(t, Percent(33, lastline)));
    t.Write(keys::kEnd);
    EXPECT_TRUE(ShowsPercent(t, "100%"));
    t.Write(keys::kHome);
    EXPECT_TRUE(ShowsPercent(t, "  0%"));
    EXPECT_EQ(t.Row(Row25(5)), top);
    std::string second = t.Row(Row25(6));
    t.Write(SgrMouse(kLeftButton, Col(55), Row25(23)) +
            SgrMouse(kLeftButton, Col(55), Row25(23), false));
    EXPECT_TRUE(ShowsPercent(t, Percent(18, lastline)));
    EXPECT_TRUE(t.WaitFor([&] { return t.Row(Row25(5)) == second; },
                          "the second line on top after a click on DOWN"));
}

// The wheel as terminals report it (CSI < 65 ; col ; row M down, 64 up):
// three lines a notch. Then Esc twice in one read, as tmux passes two Escs
// pressed within its escape-time: the first leaves the article, the second
// the magazine.
TEST(Article, TheWheelScrollsAndEscTwiceLeavesTheArticleAndTheMagazine) {
    const int lastline = ArticleLines();
    ASSERT_GT(lastline, 33) << "the article is shorter than two pages";
    Terminal t(Reader());
    ASSERT_TRUE(OpenArticle(t));
    ASSERT_TRUE(ShowsPercent(t, "  0%"));
    const std::string down = SgrMouse(65, Col(40), Row25(10)),
                      up = SgrMouse(64, Col(40), Row25(10));
    t.Write(down);
    EXPECT_TRUE(ShowsPercent(t, Percent(20, lastline)));
    t.Write(down + down + down + up);
    EXPECT_TRUE(ShowsPercent(t, Percent(26, lastline)));
    t.Write("\x1b\x1b");
    EXPECT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
}

TEST(Article, EscReturnsToTheMenuScreenWithTheEntryStillSelected) {
    Terminal t(Reader());
    ASSERT_TRUE(OpenArticle(t));
    t.Write(keys::kEnd);
    ASSERT_TRUE(ShowsPercent(t, "100%"));
    t.Write(keys::kEsc);
    ASSERT_TRUE(AtMenuScreen(t)) << t.Dump();
    auto [col, row] = FirstEntry(t);
    EXPECT_EQ(t.CellAt(col, row).fg, kSelected.fg) << "the entry is no longer selected\n"
                                                   << t.Dump();
    EXPECT_EQ(t.CellAt(col, row).bg, kSelected.bg);
    // The toolbar on row 50 is within the pointer's reach: a click on Logos
    // opens that menu.
    t.Write(SgrMouse(kLeftButton, Col(37), Row50(50)) +
            SgrMouse(kLeftButton, Col(37), Row50(50), false));
    EXPECT_TRUE(t.WaitForText("by Krait [Opal]")) << "the toolbar did not answer a click";
}

} // namespace
