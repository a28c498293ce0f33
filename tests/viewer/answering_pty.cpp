/*
 * Runs a program in a pseudo-terminal and plays the terminal's side: chunks read are appended to
 * one growing string, device queries found there are answered at once, and the caller's condition
 * is tested on the whole string. Queries are answered only while ReadUntil or Finish is reading.
 */
#include "tests/viewer/answering_pty.h"

#include "tests/support/terminal/child_env.h"

namespace answering {

namespace {

testterm::Launch LaunchFor(const std::vector<std::string>& argv, Size size,
                           const std::vector<std::pair<std::string, std::string>>& env) {
    testterm::Launch l;
    l.argv = argv;
    l.cols = size.cols;
    l.rows = size.rows;
    // Pixel sizes are the whole window's: the default 100x40 cells of 10x20 give 1000x800.
    l.pixelWidth = size.cols * size.cellWidth;
    l.pixelHeight = size.rows * size.cellHeight;
    std::vector<std::pair<std::string, std::string>> set = {{"TERM", "xterm-256color"},
                                                            {"COLORTERM", "truecolor"}};
    set.insert(set.end(), env.begin(), env.end());
    l.env = InheritedEnvironment({"TMUX"}, set);
    return l;
}

} // namespace

Pty::Pty(const std::vector<std::string>& argv, Answers answers, Size size,
         const std::vector<std::pair<std::string, std::string>>& env)
    : answers_(answers), process_(LaunchFor(argv, size, env)) {}

bool Pty::ReadUntil(const std::function<bool(const std::string&)>& done,
                    std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto take = [this](std::string_view chunk) {
        output_.append(chunk);
        // Searching the accumulated output from answered_ finds a query split between chunks once
        // its last byte is in, and answers it once. The kitty reply is sent only if its query came
        // before this CSI c.
        for (size_t at; (at = output_.find("\x1b[c", answered_)) != std::string::npos;) {
            std::string reply;
            if (answers_.kitty && output_.find("\x1b_Gi=31", answered_) < at)
                reply += "\x1b_Gi=31;OK\x1b\\";
            if (answers_.attributes) reply += answers_.attributes;
            Write(reply);
            answered_ = at + 3;
        }
    };
    while (!done(output_)) {
        int left = testterm::MsLeft(deadline);
        if (left == 0) return false;
        if (!process_.Read(std::chrono::milliseconds(left), take)) return true; // the end
    }
    return true;
}

void Pty::Write(std::string_view bytes) {
    process_.WriteAll(bytes, std::chrono::seconds(10));
}

testterm::ExitStatus Pty::Finish(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition never holds, so this reads to the end of output or the timeout; the wait then
    // gets what is left of the same deadline.
    ReadUntil([](const std::string&) { return false; }, timeout);
    return process_.Finish(std::chrono::milliseconds(testterm::MsLeft(deadline)));
}

size_t DrawingEnd(const std::string& output) {
    size_t begin = output.find("\x1b[?2026h");
    if (begin == std::string::npos) return std::string::npos;
    // Searched from the begin mark, so an earlier end mark does not count; 8 is the mark's length.
    size_t end = output.find("\x1b[?2026l", begin);
    return end == std::string::npos ? end : end + 8;
}

bool DrawingDone(const std::string& output) {
    return DrawingEnd(output) != std::string::npos;
}

} // namespace answering
