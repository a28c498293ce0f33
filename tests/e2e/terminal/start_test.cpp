// Before the first frame and after the last: the command line, a terminal
// that cannot show the reader, what the start asks the terminal, and where
// the magazine is found.
#include "tests/e2e/terminal/common.h"
#include "tests/support/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just as an empty file does: a caller that
// expects "" learns nothing about whether the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    Captured help = RunWithoutTerminal({MRV_E2E_PROGRAM, "--help"}, ".");
    EXPECT_EQ(help.status, ExitStatus::Exited(0));
    // rfind from position 0 can match only at the very start, so 0 means "begins with this" and
    // text further on does not count.
    EXPECT_EQ(help.out.rfind("Usage: mrv", 0), 0u) << "on standard output: " << help.out;
    EXPECT_EQ(help.err, "");
    Captured version = RunWithoutTerminal({MRV_E2E_PROGRAM, "--version"}, ".");
    EXPECT_EQ(version.status, ExitStatus::Exited(0));
    EXPECT_EQ(version.out.rfind("mrv (Morvane reader) ", 0), 0u)
        << "on standard output: " << version.out;
    EXPECT_EQ(version.err, "");
}

// Either one answers wherever it stands, and whatever stands beside it.
TEST(CommandLine, HelpOrVersionAmongOtherArgumentsAnswers) {
    struct Case {
        std::vector<std::string> args;
        std::string out; // how standard output starts
    };
    const Case cases[] = {
        {{"--help", "--version"}, "Usage: mrv"},
        {{"MRV1.DAT", "--version"}, "mrv (Morvane reader) "},
        {{"-x", "--help", "y"}, "Usage: mrv"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), MRV_E2E_PROGRAM);
        SCOPED_TRACE(testing::PrintToString(args));
        Captured run = RunWithoutTerminal(args, ".");
        EXPECT_EQ(run.status, ExitStatus::Exited(0));
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << "on standard output: " << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// The magazine took no arguments and ignored any: the reader starts, after
// one line naming them (a control code in one is not sent to the terminal),
// and ends with status 0.
TEST(CommandLine, AnyOtherArgumentIsIgnoredAndTheReaderStarts) {
    Options o = Reader();
    o.argv = {MRV_E2E_PROGRAM, "foo", "-h", "", "a\x1b[2Jb"};
    Terminal t(o);
    ASSERT_TRUE(AtTitlePrompt(t));
    EXPECT_NE(t.Output().find("mrv: takes no arguments but --help and --version; ignored: 'foo' "
                              "'-h' '' 'a?[2Jb'\r\n"),
              std::string::npos)
        << t.Output().substr(0, 200);
    t.Write("N");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0));
}

TEST(Start, ATerminalThatCannotDrawEndsWithOneLineAndStatus1) {
    struct Case {
        const char* name;
        // An empty TERM is still a set variable, so the unset case goes through env -u, which
        // removes the "xterm" given in `term` before it starts the reader.
        std::vector<std::string> argv;
        std::string term;
    };
    const Case cases[] = {
        {"TERM=dumb", {MRV_E2E_PROGRAM}, "dumb"},
        {"TERM empty", {MRV_E2E_PROGRAM}, ""},
        {"TERM unset", {"/usr/bin/env", "-u", "TERM", MRV_E2E_PROGRAM}, "xterm"},
    };
    ForEachCase(cases, [&](const Case& c) {
        Options o = Reader();
        o.argv = c.argv;
        o.term = c.term;
        Terminal t(o);
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(1)) << t.Dump();
        EXPECT_EQ(t.History().size(), 1u) << "one line of message expected\n" << t.Dump();
        EXPECT_EQ(t.DecMode(1049), std::nullopt) << "terminal modes were touched";
    });
}

// A reader whose own folder holds no magazine, started from a folder that
// holds none either.
struct Stray {
    // `dir` must stay the first member: the two paths below are built from it, and members are
    // initialised in the order of their declaration. The constructor's body then copies the
    // program alone, without the magazine.
    TempDir dir{"mrv-stray"};
    std::string program = dir.path() + "/mrv";
    std::string errors = dir.path() + "/stderr";
    Stray() { fs::copy_file(MRV_E2E_PROGRAM, program); }
};

TEST(MissingDataFile, TheReportAlsoReachesStandardErrorAfterTheTerminalIsGivenBack) {
    // N ends the reader straight from the title prompt, Y takes the long way through the menu
    // screen and the closing picture; the report must come out on both.
    for (const char* answer : {"N", "Y"}) {
        SCOPED_TRACE(std::string("answer ") + answer);
        Stray stray;
        Options o = Reader(stray.dir.path());
        // The shell gets the program as $0 and the error file as $1. Only standard error is
        // redirected, so the reader still has the terminal on its other two streams, and exec puts
        // it in the shell's place, so the exit status is its own.
        o.argv = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", stray.program, stray.errors};
        Terminal t(o);
        ASSERT_TRUE(AtTitlePrompt(t));
        EXPECT_FALSE(t.Contains("ERROR")) << "the report stays over the title screen\n" << t.Dump();
        t.Write(answer);
        if (answer[0] == 'Y') {
            ASSERT_TRUE(AtMenuScreen(t));
            t.Write(keys::kEsc);
            ASSERT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
        }
        ASSERT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        std::string err = ReadFile(stray.errors);
        EXPECT_EQ(err.rfind("mrv: ERROR: MRV1.DAT data file not found or can't read!\n", 0), 0u)
            << "on standard error: " << err;
        // The current folder is the reader's own: named once.
        std::string looked = fs::canonical(stray.dir.path()).string();
        size_t named = 0;
        // Each search starts one character after the last hit, so every occurrence is counted: 0
        // would mean the folder is not reported, 2 that it is listed both as the current folder
        // and as the reader's own.
        for (size_t at = err.find(looked); at != std::string::npos; at = err.find(looked, at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << "the reader's folder among the folders looked in: " << err;
    }
}

TEST(MagazineFolder, FoundFromAnotherFolderBesideTheReaderOrWhereItWasInstalled) {
    TempDir elsewhere("mrv-elsewhere");
    TempDir prefix("mrv-prefix");
    // Installs the finished build into a temporary prefix, so the test needs a complete build
    // folder but changes nothing in the system's folders.
    Captured install = RunWithoutTerminal(
        {MRV_E2E_CMAKE, "--install", MRV_E2E_BUILD_DIR, "--prefix", prefix.path()}, ".");
    ASSERT_EQ(install.status, ExitStatus::Exited(0)) << install.out << install.err;
    ASSERT_TRUE(fs::exists(prefix.path() + "/bin/mrv"));
    ASSERT_TRUE(fs::exists(prefix.path() + "/share/morvane/MRV1.DAT"));
    EXPECT_FALSE(fs::exists(prefix.path() + "/share/morvane/mrv")) << "mrv installed twice";
    // The installed copy's help names the folder it takes the magazine from.
    Captured help = RunWithoutTerminal({prefix.path() + "/bin/mrv", "--help"}, ".");
    EXPECT_NE(help.out.find(fs::canonical(prefix.path() + "/share/morvane").string()),
              std::string::npos)
        << "the help names another folder: " << help.out;

    struct Case {
        const char* name;
        std::string program;
        std::string magazine;
    };
    const Case cases[] = {
        {"the magazine beside the reader", MRV_E2E_PROGRAM, MRV_E2E_MAGAZINE_DIR},
        {"the installed magazine", prefix.path() + "/bin/mrv", prefix.path() + "/share/morvane"},
    };
    ForEachCase(cases, [&](const Case& c) {
        std::string errors = elsewhere.path() + "/stderr";
        // Started in a folder without a magazine, so the reader can find one only by way of its
        // own location.
        Options o = Reader(elsewhere.path());
        // Both cases write to the same error file; 2> empties it at each start, so the check at
        // the end sees the output of its own case only.
        o.argv = {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", c.program, errors};
        Terminal t(o);
        ASSERT_TRUE(ToTheMenuScreen(t));
        // The reader runs in the magazine's folder, where the picture viewer
        // and the pictures are found too.
        std::error_code ec;
        // /proc/<pid>/cwd is a link to the running process's current folder, so it must be read
        // before Esc ends the reader. After exec the pid is the reader's, not the shell's. With
        // `ec`, a link that cannot be resolved gives an empty path and a failed comparison instead
        // of an exception.
        EXPECT_EQ(fs::canonical("/proc/" + std::to_string(t.pid()) + "/cwd", ec),
                  fs::canonical(c.magazine));
        t.Write(keys::kEsc);
        ASSERT_EQ(PassClosingPicture(t), ExitStatus::Exited(0)) << t.Dump();
        EXPECT_EQ(ReadFile(errors), "") << "on standard error";
    });
}

} // namespace
