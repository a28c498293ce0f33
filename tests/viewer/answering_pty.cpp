#include "tests/viewer/answering_pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace answering {

Pty::Pty(const std::vector<std::string>& argv, Answers answers, Size size,
         const std::vector<std::pair<std::string, std::string>>& env)
    : answers_(answers) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(size.cols);
    ws.ws_row = static_cast<unsigned short>(size.rows);
    ws.ws_xpixel = static_cast<unsigned short>(size.cols * size.cellWidth);
    ws.ws_ypixel = static_cast<unsigned short>(size.rows * size.cellHeight);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        unsetenv("TMUX");
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

Pty::~Pty() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool Pty::ReadUntil(const std::function<bool(const std::string&)>& done,
                    std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[65536];
    while (!done(output_)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, int(left.count())) <= 0) continue;
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return true; // the end of the output
        output_.append(buf, size_t(n));
        for (size_t at; (at = output_.find("\x1b[c", answered_)) != std::string::npos;) {
            std::string reply;
            if (answers_.kitty && output_.find("\x1b_Gi=31", answered_) < at)
                reply += "\x1b_Gi=31;OK\x1b\\";
            if (answers_.attributes) reply += answers_.attributes;
            if (answers_.delayMs > 0) usleep(useconds_t(answers_.delayMs) * 1000);
            Write(reply);
            answered_ = at + 3;
        }
    }
    return true;
}

void Pty::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(size_t(n));
    }
}

int Pty::Finish(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    ReadUntil([](const std::string&) { return false; }, timeout);
    // The output ends as the program exits; its status may take a moment.
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        usleep(5000);
    }
    return -1;
}

size_t DrawingEnd(const std::string& output) {
    size_t begin = output.find("\x1b[?2026h");
    if (begin == std::string::npos) return std::string::npos;
    size_t end = output.find("\x1b[?2026l", begin);
    return end == std::string::npos ? end : end + 8;
}

bool DrawingDone(const std::string& output) {
    return DrawingEnd(output) != std::string::npos;
}

} // namespace answering
