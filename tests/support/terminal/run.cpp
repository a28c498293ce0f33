/*
 * Forks a child with its output on two pipes, gathers both in one poll loop and then reaps it. One
 * deadline, set right after the fork, covers both the reading and the waiting. A failed pipe or
 * fork is reported in the error text, whereas a child that cannot set itself up or exec still ends
 * with an ordinary exit status, 126 or 127.
 */
#include "tests/support/terminal/run.h"

#include "tests/support/terminal/child_env.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testterm {

using Clock = std::chrono::steady_clock;

Captured RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& stdinPath, std::chrono::milliseconds timeout) {
    Captured result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // Made before the fork, so that the child allocates no memory between fork and exec.
    std::vector<std::string> args = argv;
    std::vector<char*> cargs = NullEnded(args);
    pid_t pid = fork();
    if (pid < 0) {
        result.error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        return result;
    }
    if (pid == 0) {
        // No controlling terminal at all, as under a service manager.
        setsid();
        // Opened before the chdir: a relative input path counts from the caller's directory, a
        // relative program path from cwd.
        int in = open(stdinPath.c_str(), O_RDONLY);
        if (in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in, out[0], out[1], err[0], err[1]})
            close(fd);
        execve(cargs[0], cargs.data(), environ);
        _exit(127);
    }
    // As long as the parent holds a write end, its own reads would never see the end of the
    // output.
    close(out[1]);
    close(err[1]);
    auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && MsLeft(deadline) > 0) {
        if (poll(fds, 2, MsLeft(deadline)) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream goes on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int st = 0;
    // The end of the output is not the end of the process, so ask every 5 ms, and at least once
    // even when the deadline has passed.
    pid_t r = waitpid(pid, &st, WNOHANG);
    while (r == 0 && MsLeft(deadline) > 0) {
        usleep(5000);
        r = waitpid(pid, &st, WNOHANG);
    }
    if (r == pid) {
        result.status = ExitStatus::FromWait(st);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        result.error = "still running after " + std::to_string(timeout.count()) + " ms: killed";
    }
    return result;
}

} // namespace testterm
