// The terminal kit's device side: raw mode, the signals that give the
// terminal back, writing all of a string to a terminal that takes it
// slowly, the wake pipe.
#include "term/tty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(RawMode, BytesAsTypedSignalsKeptOutputUnprocessed) {
    termios cooked{};
    cooked.c_iflag = ICRNL | IXON | BRKINT | ISTRIP | INLCR | IGNCR | INPCK | IUTF8;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ECHO | ECHONL | ICANON | IEXTEN | ISIG;
    cooked.c_cflag = CS7 | CREAD;
    cooked.c_cc[VMIN] = 1;
    cooked.c_cc[VTIME] = 5;
    termios raw = term::RawFrom(cooked);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT | ISTRIP | INLCR | IGNCR | INPCK), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "one rule for both programs: no output processing";
    EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C and Ctrl+Z must still raise their signals";
    EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_NE(raw.c_iflag & IUTF8, 0u) << "what raw mode has no say in is kept";
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(EndingSignals, EverySignalThatWouldEndTheProgramAndNoOther) {
    auto list = term::EndingSignals();
    auto has = [&](int sig) { return std::find(list.begin(), list.end(), sig) != list.end(); };
    for (int sig : {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,  SIGBUS,
                    SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM,  SIGTERM,
                    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGRTMIN, SIGRTMAX})
        EXPECT_TRUE(has(sig)) << strsignal(sig);
    // Stopping, continuing, resizing and children are the programs' own
    // business; SIGKILL and SIGSTOP cannot be caught.
    for (int sig :
         {SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGURG, SIGKILL, SIGSTOP, SIGTTIN, SIGTTOU})
        EXPECT_FALSE(has(sig)) << strsignal(sig);
}

// A terminal someone set non-blocking, and slow to read: nothing is lost.
TEST(WriteAll, WaitsWhileTheTerminalIsFullAndLosesNothing) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    const std::string big(fcntl(p[1], F_GETPIPE_SZ) * 3, 'x');
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        // Slow: it starts only once the pipe is full.
        pollfd w{p[1], POLLOUT, 0};
        while (poll(&w, 1, 0) == 1)
            usleep(1000);
        ssize_t n;
        while ((n = read(p[0], buf, sizeof buf)) > 0)
            got.append(buf, size_t(n));
    });
    EXPECT_TRUE(term::WriteAll(p[1], big));
    close(p[1]);
    reader.join();
    close(p[0]);
    EXPECT_EQ(got.size(), big.size());
}

TEST(WriteAll, ATerminalThatIsGoneIsAFailure) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    EXPECT_FALSE(term::WriteAll(p[1], "hello"));
    sigaction(SIGPIPE, &old, nullptr);
    close(p[1]);
}

// A terminal that stops reading, on a descriptor that blocks (as the
// shell's does): the write through the program's own description of it
// gives up after the stall, and the shared description is left blocking.
TEST(OwnOutput, EveryWriteHasADeadlineThoughTheSharedDescriptorBlocks) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int own = term::OwnOutput(slave);
    ASSERT_NE(own, slave) << "the terminal could not be opened again";
    EXPECT_NE(fcntl(own, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(own, F_GETFD) & FD_CLOEXEC, 0) << "a child would inherit it";
    EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << "the shell's descriptor changed";
    const std::string big(1 << 20, 'x');
    EXPECT_FALSE(term::WriteAll(own, big));
    close(own);
    close(slave);
    close(master);
}

TEST(OwnOutput, WhatIsNotATerminalIsKept) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(term::OwnOutput(p[1]), p[1]);
    close(p[0]);
    close(p[1]);
}

TEST(WakePipe, PokedItWakesAPollAndDrainedItIsQuiet) {
    term::WakePipe w;
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Drain());
    for (int i = 0; i < 100000; ++i) // more than it holds: a poke never blocks
        w.Poke();
    pollfd p{w.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1);
    EXPECT_TRUE(w.Drain());
    EXPECT_EQ(poll(&p, 1, 0), 0);
    EXPECT_NE(fcntl(w.fd(), F_GETFD) & FD_CLOEXEC, 0) << "a child would inherit it";
}

// The probe's wait: each time answers are there they are taken, until all
// are in; a terminal that answers nothing, or hangs up, ends the wait.
TEST(AwaitAnswers, TakesAnswersAsTheyComeUntilAllAreIn) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string got;
    auto take = [&] {
        char buf[64];
        ssize_t n = read(p[0], buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
        return got.find("c") != std::string::npos;
    };
    std::thread terminal([&] {
        (void)!write(p[1], "\x1b[?62;", 6);
        usleep(20000);
        (void)!write(p[1], "c", 1);
    });
    EXPECT_TRUE(term::AwaitAnswers(p[0], 10000, take)) << "ended before the last answer";
    terminal.join();
    EXPECT_EQ(got, "\x1b[?62;c");

    got.clear();
    EXPECT_FALSE(term::AwaitAnswers(p[0], 20, take)) << "a silent terminal";
    close(p[1]);
    EXPECT_FALSE(term::AwaitAnswers(p[0], 10000, take)) << "a terminal hung up";
    close(p[0]);
}

} // namespace
