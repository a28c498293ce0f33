// The latest frame wins on a terminal that is behind, on a virtual clock: a
// link that carries so many bytes a millisecond, stalls, and a terminal
// that answers each question once it has read up to it.
#include "host/terminal/output_pacer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The reader's side writes frames of a given size, each its own number in
// every cell; the terminal reads bytesPerMs a millisecond after the stall.
struct Link {
    OutputPacer pacer;
    bool answers = true;
    size_t bytesPerMs = 20;  // 20 KB/s
    uint64_t stallUntil = 0; // reads nothing before this
    uint64_t now = 0;
    std::deque<char> wire;  // written, not read yet
    std::vector<int> drawn; // the frames written, in order
    std::vector<int> shown; // the frames the terminal has read whole
    std::deque<int> onWire; // the frame each '\n' on the wire ends
    size_t written = 0;
    uint64_t newestAt = 0; // when the terminal had read frame 83 whole

    void Write(const Frame& f, size_t size) {
        std::string out(size - 1, 'x');
        out += '\n';
        pacer.Writing(out, now);
        drawn.push_back(f.cells[0]);
        onWire.push_back(f.cells[0]);
        written += out.size();
        wire.insert(wire.end(), out.begin(), out.end());
    }
    void Offer(int number, size_t size) {
        std::vector<uint16_t> cells(25 * 80, uint16_t(number));
        Frame f;
        f.cells = cells.data();
        if (pacer.Offer(f)) Write(f, size);
    }
    // One millisecond of the terminal reading; its answers come at once.
    void Tick(size_t size) {
        ++now;
        if (now < stallUntil) return;
        std::string read;
        for (size_t i = 0; i < bytesPerMs && !wire.empty(); ++i) {
            read += wire.front();
            wire.pop_front();
        }
        for (size_t at = 0; at < read.size(); ++at) {
            if (read[at] == '\n') {
                shown.push_back(onWire.front());
                if (shown.back() == 83) newestAt = now;
                onWire.pop_front();
            }
            if (answers && read.compare(at, 3, OutputPacer::kQuestion) == 0) {
                pacer.Answered();
                if (const Frame* kept = pacer.TakeKept()) Write(*kept, size);
            }
        }
        std::string again = pacer.AskAgain(now);
        wire.insert(wire.end(), again.begin(), again.end());
    }
};

// 83 page steps of 250 bytes 5 ms apart into a link stalled for 5 s: only
// what fits the window goes before the stall ends, then the newest frame.
TEST(OutputPacer, ABehindTerminalGetsTheNewestFrameNotTheOnesBetween) {
    Link link;
    link.pacer.Answering();
    link.stallUntil = 5000;
    for (int i = 1; i <= 83; ++i) {
        link.Offer(i, 250);
        for (int ms = 0; ms < 5; ++ms)
            link.Tick(250);
    }
    EXPECT_TRUE(link.pacer.Keeping()) << "the stall still holds the terminal back";
    while (link.now < 10000 && !(link.wire.empty() && !link.pacer.Keeping()))
        link.Tick(250);
    ASSERT_FALSE(link.drawn.empty());
    EXPECT_EQ(link.drawn.back(), 83) << "the newest frame went out";
    EXPECT_EQ(link.shown.back(), 83) << "and the terminal shows it";
    EXPECT_LT(link.drawn.size(), 83u / 2) << "frames between were left out";
    // Once the link is back, the newest frame is read after what was in
    // flight (the window), not after every frame between.
    EXPECT_LE(link.newestAt - 5000, (OutputPacer::kWindowBytes + 2 * 250) / link.bytesPerMs);
    // Everything written: what fitted the window, and the newest frame.
    EXPECT_LE(link.written,
              OutputPacer::kWindowBytes + 2 * 250 + 2 * OutputPacer::kQuestion.size());
}

// A terminal that has not shown it answers is never asked and never waited
// for: every frame goes out as it comes.
TEST(OutputPacer, ATerminalThatNeverAnsweredGetsEveryFrame) {
    Link link;
    link.stallUntil = 1000000;
    for (int i = 1; i <= 83; ++i)
        link.Offer(i, 250);
    EXPECT_EQ(link.drawn.size(), 83u);
    EXPECT_EQ(link.written, 83u * 250) << "no question among the frames";
}

// Small frames go without a question until a few kilobytes have gone out;
// a frame larger than the window still goes whole.
TEST(OutputPacer, SmallFramesMostlyGoWithoutAQuestion) {
    OutputPacer p;
    p.Answering();
    std::string out(100, 'x');
    p.Writing(out, 0);
    EXPECT_EQ(out.size(), 100u);
    std::string big(OutputPacer::kWindowBytes * 2, 'x');
    p.Writing(big, 0);
    EXPECT_EQ(big.substr(big.size() - 3), OutputPacer::kQuestion);
    EXPECT_TRUE(p.Behind());
    p.Answered();
    EXPECT_FALSE(p.Behind());
}

// An answer that never comes (read by the shell while the reader was
// stopped) costs a wait: the question is asked again while frames wait, and
// the terminal taken back waits for nothing.
TEST(OutputPacer, ALostAnswerCostsAWaitNotTheScreen) {
    Link link;
    link.pacer.Answering();
    link.answers = false;
    for (int i = 1; i <= 60 && !link.pacer.Keeping(); ++i)
        link.Offer(i, 250);
    for (int i = 0; i < 100; ++i)
        link.Tick(250); // the lost answers' questions are read
    link.Offer(100, 250);
    ASSERT_TRUE(link.pacer.Keeping());
    link.answers = true;
    while (link.now < 10000 && link.pacer.Keeping())
        link.Tick(250);
    EXPECT_FALSE(link.pacer.Keeping()) << "the question asked again was answered";
    EXPECT_EQ(link.drawn.back(), 100);

    OutputPacer p;
    p.Answering();
    std::string big(OutputPacer::kWindowBytes * 2, 'x');
    p.Writing(big, 0);
    ASSERT_TRUE(p.Behind());
    p.Forget();
    EXPECT_FALSE(p.Behind());
    p.Answered(); // a late answer to a question asked before
    EXPECT_FALSE(p.Behind());
}

} // namespace
