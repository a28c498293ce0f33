#include "host/terminal/child.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The child's process while the reader waits for it, for EndChild.
volatile pid_t running = 0;
// Set while a stop of the reader's own is passed on to the child, whose
// stop RunAndWait then need not follow.
volatile sig_atomic_t stopPassedOn = 0;

} // namespace

int RunAndWait(const std::string& path, const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Like system(): while the child has the terminal, Ctrl+C is its own.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A SIGTERM or SIGHUP between the start and `running` would leave the
    // child unseen: both wait until it is noted. The child starts with the
    // reader's mask as it was.
    sigset_t ending, old;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &old);
    posix_spawnattr_setsigmask(&attr, &old);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Nothing but the three standard descriptors reaches the child, whatever
    // a part of the reader left open without close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid;
    int err = posix_spawn(&pid, path.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err == 0) running = pid;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    int result = -1;
    if (err == 0) {
        int status = 0;
        for (;;) {
            pid_t r = waitpid(pid, &status, WUNTRACED);
            if (r < 0 && errno == EINTR) continue;
            if (r != pid || !WIFSTOPPED(status)) break;
            // The child stopped by itself (a stop sent to it alone): the
            // reader stops too, so that the shell, which knows the reader
            // as its job, takes the terminal back and fg continues both.
            if (!stopPassedOn) raise(SIGTSTP);
            stopPassedOn = 0;
        }
        running = 0;
        if (WIFEXITED(status))
            result = WEXITSTATUS(status);
        else
            result = 128 + WTERMSIG(status);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

void EndChild(int sig) {
    pid_t pid = running;
    if (pid <= 0) return;
    kill(pid, sig);
    // A child stopped with the reader acts on the signal only once it runs.
    kill(pid, SIGCONT);
    // A little while to give the terminal back, then it is ended for good.
    int status;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) != 0) return;
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

void ContinueChild() {
    stopPassedOn = 0;
    pid_t pid = running;
    if (pid > 0) kill(pid, SIGCONT);
}

void StopChild() {
    pid_t pid = running;
    if (pid <= 0) return;
    stopPassedOn = 1;
    kill(pid, SIGTSTP);
    // The shell knows the reader alone as its job: once the reader stops,
    // the shell takes the terminal, and a child still giving it back would
    // find it gone. So the reader stops only after the child, or after a
    // second (a stop thrown away in an orphaned process group). WNOWAIT
    // leaves the child's end for RunAndWait to collect.
    for (int i = 0; i < 100; ++i) {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            return;
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}
