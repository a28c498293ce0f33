// Starting the picture viewer: what the child is given besides its
// arguments.
#include "host/terminal/child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// A descriptor left open without close-on-exec (as the content file's once
// was) reaches no child: the child's own list of its descriptors, written
// to its standard output, is the three standard ones.
TEST(RunAndWait, TheChildGetsTheStandardDescriptorsAndNoOther) {
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    int savedOut = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(savedOut, 0);
    dup2(p[1], STDOUT_FILENO);
    // `test -e` looks without opening anything of its own.
    int status = RunAndWait("/bin/sh", {"sh", "-c",
                                        "i=0; while [ $i -lt 1024 ]; do "
                                        "[ -e /proc/$$/fd/$i ] && echo $i; i=$((i+1)); done"});
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    close(p[1]);
    std::string listed;
    char buf[256];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
        listed.append(buf, size_t(n));
    close(p[0]);
    close(leaked);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listed, "0\n1\n2\n");
}

TEST(RunAndWait, AProgramThatCannotBeStartedIsMinusOne) {
    EXPECT_EQ(RunAndWait("/nonexistent/MRV2.DAT", {"MRV2.DAT"}), -1);
}

} // namespace
