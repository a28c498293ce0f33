// Sync points on the virtual clock: delay, pacing of standard output, idling,
// the frame rate, blinking.
#include "program/mouse/PMOUSE.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "console/console.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "tests/support/script_host.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace program;

namespace {

using pc::machine;

class Sync : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::Reset();
        pc::SetHost(&host);
    }
    void TearDown() override { pc::SetHost(nullptr); }
    ScriptHost host;
};

TEST_F(Sync, DelayShowsTheFrameFirstAndKeepsKeys) {
    cprintf("A");
    host.Key('k', 5);
    delay(15);
    ASSERT_FALSE(host.frames.empty());
    EXPECT_EQ(host.frames.front().at, 0u) << "delay draws before it waits";
    EXPECT_EQ(host.frames.front().Char(1, 1), 'A');
    EXPECT_EQ(host.now, 15u);
    ASSERT_EQ(machine.keys.size(), 1u) << "a key pressed during delay stays queued";
    EXPECT_EQ(getch(), 'k');
}

// Like the BIOS keyboard buffer: 15 keystrokes wait, the rest of a burst
// typed while the program is busy is lost.
TEST_F(Sync, TypedAheadOnlyFifteenKeystrokesWait) {
    struct Case {
        const char* name;
        std::function<void()> type;
        std::string codes; // what getch gives back
    };
    const Case cases[] = {
        {"plain keys", [&] { host.Keys("abcdefghijklmnopqrstuvwxyz"); }, "abcdefghijklmno"},
        {"extended keys count once",
         [&] {
             for (int i = 0; i < 20; ++i)
                 host.Extended(keyboard::kDown);
         },
         [] {
             std::string codes;
             for (int i = 0; i < 15; ++i)
                 codes += std::string("\0P", 2);
             return codes;
         }()},
    };
    ForEachCase(cases, [&](const Case& c) {
        pc::Reset();
        c.type();
        delay(10);
        std::string got;
        while (kbhit())
            got += char(getch());
        EXPECT_EQ(got, c.codes);
    });
    // Read as it comes, one key a millisecond, nothing is lost.
    pc::Reset();
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < alphabet.size(); ++i)
        host.Key(uint8_t(alphabet[i]), host.now + 1 + i);
    std::string got;
    while (got.size() < 26)
        got += char(getch());
    EXPECT_EQ(got, alphabet);
}

TEST_F(Sync, StandardOutputIsPacedLikeAConsoleDriver) {
    std::string logo(5000, 'x');
    for (char c : logo)
        dosputc(c);
    // 10,000 bytes a second: half a second, drawn as it goes.
    EXPECT_GE(host.now, 480u);
    EXPECT_LE(host.now, 520u);
    EXPECT_GE(host.frames.size(), 20u) << "the output builds up on screen";
}

TEST_F(Sync, AKeyDuringOutputIsSeenAtOnce) {
    host.Key('q', 100);
    int written = 0;
    while (!kbhit() && written < 20000) {
        dosputc('#');
        ++written;
    }
    EXPECT_NEAR(written, 1000, 120) << "output stopped long after the key arrived";
}

TEST_F(Sync, AnIdlePollSleepsUntilInputAndDrawsNothingNew) {
    kbhit();
    size_t framesAfterFirst = host.frames.size();
    host.Key('k', 700);
    int polls = 0;
    while (!kbhit() && polls < 1000)
        ++polls;
    EXPECT_EQ(host.now, 700u) << "the key was seen late, or the poll did not sleep";
    EXPECT_LE(polls, 2) << "an idle polling loop woke " << polls << " times before the key";
    EXPECT_EQ(host.frames.size(), framesAfterFirst) << "an unchanged screen is not drawn again";
}

TEST_F(Sync, AnIdlePollWakesForTheBlinkPhase) {
    textcolor(140);
    cprintf("ERROR");
    kbhit();
    host.Key('k', 1000);
    int polls = 0;
    while (!kbhit() && polls < 1000)
        ++polls;
    // Four phase changes in a second, each drawn.
    EXPECT_GE(polls, 4);
    EXPECT_LE(polls, 10) << "an idle polling loop woke " << polls << " times in a second";
    EXPECT_GE(host.frames.size(), 5u) << "the blinking cells were not drawn in each phase";
}

// A loop may act on a held button on every pass without any new input, as
// the article viewer's strip does; and it may leave a key unread meanwhile,
// as the viewer's drag does, without the polls spinning.
TEST_F(Sync, WhileAMouseButtonIsHeldAnIdlePollLooksAgainSoon) {
    pc::mouse::PowerOn();
    Mouse = InitMouse();
    host.Mouse(10, 10, 1, 0);
    host.Key('k', 0);
    host.Mouse(10, 10, 0, 1000);
    int x = 0, y = 0, button = 0;
    GetTextMouseStatus(&x, &y, &button); // the move before the press
    GetTextMouseStatus(&x, &y, &button);
    ASSERT_EQ(button, 1);
    int polls = 0;
    while (host.now < 500 && polls < 1000) {
        GetTextMouseStatus(&x, &y, &button);
        ++polls;
    }
    EXPECT_GE(host.now, 500u) << "the polls spun while a key waited: " << polls << " polls";
    EXPECT_GE(polls, 500 / pc::kHeldButtonWaitMs - 2)
        << "the polls slept through a held button, " << polls << " in 500 ms";
    EXPECT_EQ(machine.keys.size(), 1u);
    Mouse = 0;
}

TEST_F(Sync, FramesAreLimitedToTheFrameRate) {
    for (int i = 0; i < 200; ++i) {
        gotoxy(1 + i % 80, 1);
        cprintf("%c", 'a' + i % 26);
        kbhit();
    }
    for (size_t i = 1; i < host.frames.size(); ++i)
        EXPECT_GE(host.frames[i].at - host.frames[i - 1].at, uint64_t(pc::kFrameIntervalMs))
            << "frames " << i - 1 << " and " << i << " came too close";
}

// The frame rate is for drawing loops; the answer to a key goes out at
// once, even when keys come faster than one frame interval apart.
TEST_F(Sync, TheAnswerToAKeyGoesOutAtOnce) {
    for (uint64_t gap : {uint64_t(3), uint64_t(25)}) {
        SetUp();
        host.frames.clear();
        host.now = 0;
        cprintf("-");
        kbhit(); // the first frame, at 0
        const std::string keys = "abcdefgh";
        for (size_t i = 0; i < keys.size(); ++i)
            host.Key(uint8_t(keys[i]), 100 + gap * i);
        for (size_t answered = 0; answered < keys.size();) {
            if (!kbhit()) continue;
            char c = char(getch());
            gotoxy(1, 1);
            cprintf("%c", c);
            ++answered;
        }
        kbhit();
        for (size_t i = 0; i < keys.size(); ++i) {
            uint64_t at = 100 + gap * i;
            auto shown = std::find_if(host.frames.begin(), host.frames.end(),
                                      [&](const Shot& f) { return f.Char(1, 1) == keys[i]; });
            ASSERT_NE(shown, host.frames.end()) << "the answer to key " << i << " was never drawn";
            EXPECT_EQ(shown->at, at) << "the answer to key " << i << ", keys " << gap
                                     << " ms apart, waited for the frame rate";
        }
    }
}

// While keys come, a loop that draws on every pass is still held to the
// frame rate between the answers.
TEST_F(Sync, ADrawingLoopKeepsItsPaceWhileKeysCome) {
    for (int i = 0; i < 20; ++i)
        host.Key('k', uint64_t(7 * i));
    int keys = 0;
    for (int i = 0; host.now < 300; ++i) {
        ++host.now; // a pass of the loop takes a millisecond
        gotoxy(1 + i % 80, 2);
        cprintf("%c", 'a' + i % 26);
        if (kbhit()) {
            getch();
            ++keys;
        }
    }
    ASSERT_EQ(keys, 20);
    // At most one frame per interval, plus the answers: two polls after each
    // key may draw at once.
    EXPECT_LE(host.frames.size(), size_t(300 / pc::kFrameIntervalMs + 1 + 2 * keys));
    size_t close = 0;
    for (size_t i = 1; i < host.frames.size(); ++i)
        close += host.frames[i].at - host.frames[i - 1].at < uint64_t(pc::kFrameIntervalMs);
    EXPECT_LE(close, size_t(2 * keys)) << "frames came closer than the frame rate without input";
    uint64_t last = host.frames.back().at;
    EXPECT_GE(last, 280u) << "the loop stopped drawing";
}

TEST_F(Sync, GetchWaitsForTheKey) {
    host.Key(0, 700);
    host.Extended(keyboard::kUp, 700);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(host.now, 700u);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 72) << "an extended key is 0, then its scan code";
}

TEST_F(Sync, BlinkingCellsFlashAtTheVgaRate) {
    textcolor(140);
    cprintf("ERROR");
    host.Key('x', 2000);
    getch();
    int flips = 0;
    for (size_t i = 1; i < host.frames.size(); ++i)
        if (host.frames[i].blinkOn != host.frames[i - 1].blinkOn) ++flips;
    // About 4.4 phase changes a second.
    EXPECT_GE(flips, 7);
    EXPECT_LE(flips, 10);
}

TEST_F(Sync, AStillScreenWithoutBlinkIsDrawnOnce) {
    cprintf("still");
    host.Key('x', 3000);
    getch();
    EXPECT_EQ(host.frames.size(), 1u);
}

} // namespace
