/*
 * Runs a program in a pseudo-terminal and carries its output, input, window size and end. The
 * constructor forks, then makes the master side non-blocking, which the loops in Read and WriteAll
 * need in order to stop. Two ends are tracked apart: eof_ for the output and status_ for the
 * process. Finish waits for the first and then the second under one deadline.
 */
#include "tests/support/terminal/pty_process.h"

#include "tests/support/terminal/child_env.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testterm {

namespace {

using Clock = std::chrono::steady_clock;

winsize WindowSize(int cols, int rows, int pixelWidth, int pixelHeight) {
    winsize ws{};
    ws.ws_col = uint16_t(cols);
    ws.ws_row = uint16_t(rows);
    ws.ws_xpixel = uint16_t(pixelWidth);
    ws.ws_ypixel = uint16_t(pixelHeight);
    return ws;
}

} // namespace

int MsLeft(Clock::time_point deadline) {
    // Cut to whole milliseconds, so with less than one left this gives 0 and the callers take the
    // deadline as reached.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

ExitStatus ExitStatus::FromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return Exited(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return Signalled(WTERMSIG(waitStatus));
    // Neither an exit nor a death by signal: the default value, which reads as Running.
    return {};
}

std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
    switch (s.how) {
    case ExitStatus::How::Running:
        return os << "still running";
    case ExitStatus::How::Exited:
        return os << "exit status " << s.value;
    case ExitStatus::How::Signalled:
        return os << "killed by signal " << s.value << " (" << strsignal(s.value) << ")";
    }
    return os;
}

PtyProcess::PtyProcess(Launch launch) {
    if (launch.argv.empty()) {
        error_ = "no program to start";
        return;
    }
    // Everything the child needs is made before the fork.
    std::string path = launch.path.empty() ? launch.argv[0] : launch.path;
    // The pointers lead into launch's own strings, so launch must not change between here and
    // execve.
    std::vector<char*> argv = NullEnded(launch.argv), envp = NullEnded(launch.env);
    winsize ws = WindowSize(launch.cols, launch.rows, launch.pixelWidth, launch.pixelHeight);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        error_ = std::string("forkpty: ") + std::strerror(errno);
        master_ = -1;
        return;
    }
    if (pid_ == 0) {
        // The child leaves with _exit so that it runs none of the parent's exit handlers and
        // flushes none of its copied stdio buffers. A folder that cannot be entered shows up as
        // exit status 126 and a failed execve as 127, both through Reap; ok() is true in either
        // case, as the fork worked.
        if (chdir(launch.cwd.c_str()) != 0) _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
    // Once reaped, the pid may be given to another process, so a kill is sent only while status_
    // says Running. The blocking Reap then leaves no zombie.
    if (pid_ > 0 && status_.how == ExitStatus::How::Running) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    if (master_ >= 0) close(master_);
}

bool PtyProcess::Read(std::chrono::milliseconds timeout,
                      const std::function<void(std::string_view)>& sink) {
    if (master_ < 0 || eof_) return false;
    pollfd p{master_, POLLIN, 0};
    // No output within the timeout is not the end of it, so the answer is true.
    if (poll(&p, 1, int(timeout.count())) <= 0) return true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            if (sink) sink(std::string_view(buf, size_t(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO: the last holder of the pty's other side has closed it.
        if (n == 0 || errno != EAGAIN) eof_ = true;
        break;
    }
    return !eof_;
}

size_t PtyProcess::WriteAll(std::string_view bytes, std::chrono::milliseconds timeout,
                            const std::function<void()>& whileBlocked) {
    auto deadline = Clock::now() + timeout;
    while (!bytes.empty() && master_ >= 0) {
        ssize_t w = ::write(master_, bytes.data(), bytes.size());
        if (w > 0) {
            bytes.remove_prefix(size_t(w));
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            // Looked at only when there is no room, so a timeout of 0 still tries one write, and a
            // program that keeps reading is not cut off at the deadline.
            if (MsLeft(deadline) == 0) return bytes.size();
            pollfd p{master_, POLLOUT, 0};
            // Short waits let whileBlocked run often: a program stuck writing its own output may
            // not read again until the caller has drained it.
            poll(&p, 1, 10);
            if (whileBlocked) whileBlocked();
        } else {
            return 0; // the program is gone
        }
    }
    return 0;
}

void PtyProcess::Resize(int cols, int rows, int pixelWidth, int pixelHeight) {
    winsize ws = WindowSize(cols, rows, pixelWidth, pixelHeight);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyProcess::Signal(int sig) {
    if (pid_ > 0 && status_.how == ExitStatus::How::Running) kill(pid_, sig);
}

void PtyProcess::Hangup() {
    if (master_ >= 0) close(master_);
    // Read, WriteAll, Resize and the destructor test for -1, which keeps them off a descriptor
    // number that may since have been reused.
    master_ = -1;
    eof_ = true;
}

ExitStatus PtyProcess::Reap(bool block) {
    // A child can be waited for only once, so later calls answer from the stored status.
    if (pid_ <= 0 || status_.how != ExitStatus::How::Running) return status_;
    int st = 0;
    pid_t r;
    do
        r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid_) status_ = ExitStatus::FromWait(st);
    return status_;
}

ExitStatus PtyProcess::Finish(std::chrono::milliseconds timeout,
                              const std::function<void(std::string_view)>& sink) {
    auto deadline = Clock::now() + timeout;
    // Draining comes first because a program blocked on a full terminal could not reach its exit.
    // If the deadline passes, the result is still Running and the program is left alive.
    while (MsLeft(deadline) > 0 &&
           Read(std::chrono::milliseconds(std::min(MsLeft(deadline), 50)), sink)) {
    }
    // The output ends as the program exits; its status may take a moment.
    while (Reap().how == ExitStatus::How::Running && MsLeft(deadline) > 0)
        usleep(5000);
    return status_;
}

} // namespace testterm
