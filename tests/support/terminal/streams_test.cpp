// The test terminal's own cuts of its byte streams, wherever a read or an
// answer splits them: frames end where the marker ends, or without one
// where a read leaves no synchronized update open, every byte reaches
// the screen once and in order, and held-back status answers leave the rest
// of the answers whole.
#include "tests/support/terminal/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testterm::DcsHolder;
using testterm::FrameCutter;

const std::string kEnd = "\x1b[?2026l";

// The stream cut into pieces at the given places.
std::vector<std::string> Cut(const std::string& s, const std::vector<size_t>& at) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t to : at) {
        pieces.push_back(s.substr(from, to - from));
        from = to;
    }
    pieces.push_back(s.substr(from));
    return pieces;
}

// Every way of cutting the stream in two, and one byte a read.
std::vector<std::vector<std::string>> Readings(const std::string& s) {
    std::vector<std::vector<std::string>> all;
    for (size_t at = 0; at <= s.size(); ++at)
        all.push_back(Cut(s, {at}));
    std::vector<size_t> each;
    for (size_t at = 1; at < s.size(); ++at)
        each.push_back(at);
    all.push_back(Cut(s, each));
    return all;
}

std::string Describe(const std::vector<std::string>& pieces) {
    std::string d;
    for (const std::string& p : pieces)
        d += std::to_string(p.size()) + " ";
    return "reads of " + d + "bytes";
}

TEST(FrameCutter, FramesEndWithTheirMarkerHoweverTheReadsCutIt) {
    // Two frames, a begin marker that shares most of the end marker, and a
    // tail that could be the start of a third frame's end.
    const std::string stream = "\x1b[?2026hAB" + kEnd + "\x1b[?2026hCD" + kEnd + "E\x1b[";
    const size_t firstEnd = stream.find(kEnd) + kEnd.size();
    const size_t secondEnd = stream.find(kEnd, firstEnd) + kEnd.size();
    for (const auto& pieces : Readings(stream)) {
        SCOPED_TRACE(Describe(pieces));
        FrameCutter cutter(kEnd);
        std::string shown;
        std::vector<size_t> shownAtFrames;
        auto show = [&](std::string_view b) { shown.append(b); };
        for (const std::string& p : pieces)
            cutter.Take(p, show, [&] { shownAtFrames.push_back(shown.size()); });
        EXPECT_EQ(cutter.frames(), 2u);
        EXPECT_EQ(shownAtFrames, (std::vector<size_t>{firstEnd, secondEnd}))
            << "a frame was announced with more or less than itself on the screen";
        EXPECT_EQ(shown, stream.substr(0, stream.size() - 2))
            << "the start of a marker is held, and nothing else";
        cutter.Finish(show);
        EXPECT_EQ(shown, stream) << "the held start is shown when the output ends";
    }
}

// Without a marker a frame ends where a terminal that carries synchronized
// updates out draws: at the end of a read that leaves no update open, its
// begin or end split over reads or not. Every byte is shown at once.
TEST(FrameCutter, WithoutAMarkerAFrameEndsWithAReadThatLeavesNoUpdateOpen) {
    const std::string begin = "\x1b[?2026h";
    const std::string stream = "AB" + begin + "CD" + kEnd + "E" + begin + "F" + kEnd + begin + "G";
    // Open after the first n bytes: the last whole begin comes after the
    // last whole end.
    auto openAfter = [&](size_t n) {
        std::string seen = stream.substr(0, n);
        size_t b = seen.rfind(begin), e = seen.rfind(kEnd);
        return b != std::string::npos && (e == std::string::npos || b > e);
    };
    for (const auto& pieces : Readings(stream)) {
        SCOPED_TRACE(Describe(pieces));
        FrameCutter cutter("");
        std::string shown;
        std::vector<size_t> frames, want;
        size_t read = 0;
        for (const std::string& p : pieces) {
            read += p.size();
            if (!p.empty() && !openAfter(read)) want.push_back(read);
            cutter.Take(p, [&](std::string_view b) { shown.append(b); },
                        [&] { frames.push_back(shown.size()); });
            EXPECT_EQ(shown, stream.substr(0, read)) << "every byte is shown as it comes";
            EXPECT_EQ(cutter.midFrame(), openAfter(read));
        }
        EXPECT_EQ(frames, want);
    }
    // A read that filled the kernel's buffer may end inside a write: the
    // frame ends with the next read that does not.
    FrameCutter cutter("");
    int frames = 0;
    auto count = [&] { ++frames; };
    cutter.Take(std::string(FrameCutter::kFullRead, 'x'), [](std::string_view) {}, count);
    EXPECT_TRUE(cutter.midFrame());
    EXPECT_EQ(frames, 0);
    cutter.Take("y", [](std::string_view) {}, count);
    EXPECT_FALSE(cutter.midFrame());
    EXPECT_EQ(frames, 1);
    // Or with nothing more for a while: it ended with its write after all.
    cutter.Take(std::string(FrameCutter::kFullRead, 'x'), [](std::string_view) {}, count);
    cutter.Quiet(count);
    EXPECT_FALSE(cutter.midFrame());
    EXPECT_EQ(frames, 2);
}

TEST(DcsHolder, StatusAnswersAreHeldBackAndTheRestPassesHoweverTheAnswersAreCut) {
    // A DECRQSS answer between two device-attribute answers, an ESC that
    // starts no string, and a string with an ESC inside it.
    const std::string kept = "\x1b[?62;22c\x1b[>1;10;0c";
    const std::string answers = "\x1b[?62;22c\x1bP1$r0;38:2::170:0:0m\x1b\\\x1b[>1;10;0c"
                                "\x1bP0$r\x1b[\x1b\\";
    for (const auto& pieces : Readings(answers)) {
        SCOPED_TRACE(Describe(pieces));
        DcsHolder holder;
        std::string out;
        for (const std::string& p : pieces)
            out += holder.Filter(p);
        EXPECT_EQ(out, kept);
    }
}

} // namespace
