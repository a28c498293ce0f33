// The whole magazine, read as a reader reads it: the title prompt, every
// menu and every entry (the article to its end and back, each listing and
// logo to its prompt, each picture through the picture viewer), then Esc,
// the closing picture and the farewell lines. Once with the mouse, once
// with the keyboard alone, and once each without the content file and
// without the picture viewer. The mouse walk leaves the article with Esc and
// clicks the next entry while the menu box zooms open.
#include "tests/e2e/walk/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using namespace e2e::walk;

enum class Hands { Keyboard, Mouse };
enum class Missing { Nothing, DataFile, Viewer };

// The article read to its end: page by page with PgDn, or with the left
// button held on the strip at column 80, row 2, which pages down every
// 100 ms. Then left with Esc or a click on the word ESC of the bottom bar
// (with escKey, Esc in any case).
void ReadTheArticle(Terminal& t, Hands hands, bool escKey) {
    ASSERT_TRUE(AtArticle(t, "  0%"));
    if (hands == Hands::Keyboard) {
        std::string last = "  0%";
        while (last != "100%") {
            t.Write(keys::kPgDn);
            ASSERT_TRUE(t.WaitFor([&] { return t.Text(Col(70), Row25(3), 4) != last; },
                                  "PgDn to move on from " + last));
            last = t.Text(Col(70), Row25(3), 4);
        }
        t.Write(keys::kEsc);
    } else {
        t.Write(SgrMouse(kLeftButton, Col(80), Row25(2)));
        ASSERT_TRUE(AtArticle(t, "100%")) << "the held strip did not page to the end";
        t.Write(SgrMouse(kLeftButton, Col(80), Row25(2), false));
        if (escKey) {
            // Once the viewer has seen the strip's release.
            std::this_thread::sleep_for(200ms);
            t.Write(keys::kEsc);
            return;
        }
        t.Write(SgrMouse(kMove, Col(39), Row25(23)));
        t.Write(SgrMouse(kLeftButton, Col(39), Row25(23)) +
                SgrMouse(kLeftButton, Col(39), Row25(23), false));
    }
}

// A click on the Information entry `next` as soon as the menu screen's
// backdrop stands after Esc left the article, while the box zooms open. It
// runs that entry, never the article again. (A release no status read has
// seen yet, say of a click that left the article, would hold the new press
// back until a pass had seen the pointer move: hence Esc.)
void ClickWhileTheMenuIsDrawn(Terminal& t, const Entry& next) {
    ASSERT_TRUE(t.WaitForTextAt(Col(26), Row50(25), "Press ESC to QUIT"));
    int row = Row50(32 + 2 * next.select); // the box's top row is 32
    t.Write(SgrMouse(kMove, Col(40), row) + SgrMouse(kLeftButton, Col(40), row) +
            SgrMouse(kLeftButton, Col(40), row, false));
}

// One entry from its choice back to the menu screen; with `next`, the
// article's way back already chooses it.
void Visit(Terminal& t, const Entry& e, Hands hands, Missing missing, size_t from,
           const Entry* next = nullptr) {
    SCOPED_TRACE(e.label);
    switch (e.kind) {
    case Kind::Article:
        if (missing == Missing::DataFile) {
            ASSERT_TRUE(ReportSince(t, from, "cannot find article!"));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(ReadTheArticle(t, hands, next != nullptr));
        if (next) {
            ClickWhileTheMenuIsDrawn(t, *next);
            return;
        }
        break;
    case Kind::Listing:
    case Kind::Logo:
        if (missing == Missing::DataFile) {
            ASSERT_TRUE(ReportSince(t, from, "cannot find ascii!"));
            return;
        }
        ASSERT_TRUE(AtPressAKey(t));
        if (hands == Hands::Keyboard) {
            t.Write("k");
        } else {
            // The prompt looks at the button between its pulses: it is held
            // until the menu screen is back.
            t.Write(SgrMouse(kLeftButton, Col(40), Row25(12)));
            ASSERT_TRUE(AtMenuScreen(t, e.menu));
            t.Write(SgrMouse(kLeftButton, Col(40), Row25(12), false));
        }
        break;
    case Kind::Picture:
        if (missing == Missing::Viewer) {
            ASSERT_TRUE(ViewerReport(t, from));
            t.Write("k"); // the report waits for a key in any case
            // The report stands on top of the menu screen, so the menu and
            // the highlight are in view before the reader has read the key.
            // Only once the menu screen is drawn again has it put the
            // pointer back where it was before the picture: a move typed
            // before that is undone.
            ASSERT_TRUE(t.WaitFor([&] { return !t.Contains("press any key to continue"); },
                                  "the menu screen drawn again after the report"));
        } else {
            ASSERT_TRUE(ViewerDrawing(t, from));
            ASSERT_TRUE(EndViewer(
                t, hands == Hands::Mouse,
                [&] { return t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT"; },
                "the menu screen after the picture"));
        }
        break;
    }
    // Back on a fresh menu screen with the same menu open and the entry
    // still selected.
    ASSERT_TRUE(AtMenuScreen(t, e.menu));
    ASSERT_TRUE(Selected(t, e));
}

void WalkThroughTheMagazine(Hands hands, Missing missing) {
    std::vector<std::string> without;
    if (missing == Missing::DataFile) without.push_back("MRV1.DAT");
    if (missing == Missing::Viewer) without.push_back("MRV2.DAT");
    MagazineCopy magazine(without);
    Terminal t(magazine.Reader());

    ASSERT_TRUE(AtTitlePrompt(t));
    t.Write("y");
    ASSERT_TRUE(AtMenuScreen(t, 1));

    int open = 1, selected = 1;
    const Entry* chosen = nullptr; // chosen already, on the way back from the article
    for (size_t i = 0; i < Entries().size(); ++i) {
        const Entry& e = Entries()[i];
        if (e.menu != open) {
            if (hands == Hands::Keyboard)
                OpenMenuByKeys(t, open, e.menu);
            else
                OpenMenuByClick(t, e.menu);
            open = e.menu;
            selected = 1;
        }
        size_t from = t.Output().size();
        if (chosen != &e) {
            if (hands == Hands::Keyboard)
                ASSERT_NO_FATAL_FAILURE(ChooseByKeys(t, e, selected));
            else
                ASSERT_NO_FATAL_FAILURE(ChooseByMouse(t, e));
        }
        selected = e.select;
        // With the mouse, the entry after the article is clicked while the
        // menu screen is drawn again.
        chosen = hands == Hands::Mouse && missing == Missing::Nothing && e.kind == Kind::Article
                     ? &Entries()[i + 1]
                     : nullptr;
        Visit(t, e, hands, missing, from, chosen);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // Esc: the closing picture, then the farewell.
    size_t from = t.Output().size();
    t.Write(keys::kEsc);
    if (missing == Missing::Viewer) {
        ASSERT_TRUE(ViewerReport(t, from));
        t.Write("k");
    } else {
        ASSERT_TRUE(ViewerDrawing(t, from));
        ASSERT_TRUE(EndViewer(
            t, hands == Hands::Mouse, [&] { return t.status().how != ExitStatus::How::Running; },
            "the reader's end"));
    }
    ExpectFarewell(t);
}

TEST(Walk, TheWholeMagazineWithTheMouse) {
    WalkThroughTheMagazine(Hands::Mouse, Missing::Nothing);
}

TEST(Walk, TheWholeMagazineWithTheKeyboardAlone) {
    WalkThroughTheMagazine(Hands::Keyboard, Missing::Nothing);
}

TEST(Walk, WithoutTheContentFileEveryEntryReportsOrShowsItsPicture) {
    WalkThroughTheMagazine(Hands::Keyboard, Missing::DataFile);
}

TEST(Walk, WithoutThePictureViewerEveryPictureReportsAndTheWayOutGoesOn) {
    WalkThroughTheMagazine(Hands::Mouse, Missing::Viewer);
}

} // namespace
