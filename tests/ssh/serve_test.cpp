// The magazine served to several readers at once over SSH, as a sysop sets it
// up from docs/morvane-sshd.conf: each reader is a real ssh client in a
// terminal of its own, logging in to a real sshd on a loopback port.
#include "tests/e2e/harness.h"
#include "tests/ssh/sshd_server.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// The sanitizers' reports of the readers, which run under sshd beyond the
// harness's reach, go to a folder of the server's.
std::string SanitizerPrefix(const std::string& dir) {
    std::string prefix = "env";
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* old = std::getenv(name);
        std::string value =
            (old && *old ? std::string(old) + ":" : "") + "log_path=" + dir + "/report";
        prefix += " '" + std::string(name) + "=" + value + "'";
    }
    return prefix;
}

std::string ReportsIn(const std::string& dir) {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::ifstream in(entry.path());
        all += entry.path().filename().string() + ":\n" +
               std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

sshd::Setup TestSetup() {
    sshd::Setup setup;
    setup.configTemplate = MRV_SSHD_CONFIG;
    setup.program = MRV_E2E_PROGRAM;
    setup.magazineDir = MRV_E2E_MAGAZINE_DIR;
    setup.commandPrefix = SanitizerPrefix;
    return setup;
}

bool UserExists(const std::string& name) {
    return getpwnam(name.c_str()) != nullptr;
}

class Serving : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error = server_.Start(TestSetup());
        if (error.rfind("skip:", 0) == 0) GTEST_SKIP() << error.substr(6);
        ASSERT_EQ(error, "");
    }
    void TearDown() override {
        if (server_.pid() <= 0 && server_.dir().empty()) return;
        std::string reports = ReportsIn(server_.WritableDir());
        EXPECT_EQ(reports, "") << "the readers' sanitizers reported";
        if (HasFailure()) std::cerr << "sshd's log:\n" << server_.Log();
    }

    Options Client(const std::vector<std::string>& extra = {}) const {
        Options o;
        o.argv = server_.ClientArgv(extra);
        return o;
    }

    sshd::Server server_;
};

// "Yer' Choice: " after the question on row 23 of the title screen.
bool AtTitlePrompt(const Terminal& t) {
    return t.Text(Col(54), Row25(23), 12) == "Yer' Choice:";
}

// The label on row 25 of the 50-row screen.
bool AtMenuScreen(const Terminal& t) {
    return t.Text(Col(26), Row50(25), 17) == "Press ESC to QUIT";
}

constexpr std::string_view kFarewell = "May the shaka be with you!";

// One reader's way through the magazine: the title prompt, "Y", the menu
// screen, Esc, and whatever the way out shows before the farewell lines.
// The closing picture (or, without the viewer, its report) waits for a key:
// once the screen has changed and then stood still, a key is sent, and again
// if it stays.
struct Reader {
    enum class Step { Title, Menu, Leaving, Done };

    explicit Reader(Options options) : term(std::move(options)) {}

    void Advance() {
        term.Pump();
        auto now = Clock::now();
        if (term.Output().size() != seen) {
            seen = term.Output().size();
            lastOutput = now;
        }
        switch (step) {
        case Step::Title:
            if (AtTitlePrompt(term)) {
                term.Write("Y");
                step = Step::Menu;
            }
            break;
        case Step::Menu:
            if (AtMenuScreen(term)) {
                term.Write(keys::kEsc);
                step = Step::Leaving;
                lastKey = now;
            }
            break;
        case Step::Leaving:
            if (term.Contains(kFarewell)) {
                step = Step::Done;
            } else if (!AtMenuScreen(term) && keysSent < 5 &&
                       // The report of a missing viewer blinks, so it is
                       // never quiet.
                       (now - lastOutput > 300ms || term.Contains("press any key to continue")) &&
                       now - lastKey > 300ms) {
                term.Write(keys::kSpace);
                ++keysSent;
                lastKey = now;
            }
            break;
        case Step::Done:
            break;
        }
    }

    const char* StepName() const {
        switch (step) {
        case Step::Title:
            return "waiting for the title prompt";
        case Step::Menu:
            return "waiting for the menu screen";
        case Step::Leaving:
            return "waiting for the farewell lines";
        case Step::Done:
            return "done";
        }
        return "";
    }

    Terminal term;
    Step step = Step::Title;
    size_t seen = 0;
    int keysSent = 0;
    Clock::time_point lastOutput = Clock::now(), lastKey = Clock::now();
};

TEST_F(Serving, TenReadersAtOnceEachReachTheMenuAndLeaveWithTheFarewellLines) {
    constexpr int kReaders = 10;
    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.push_back(std::make_unique<Reader>(Client()));

    // All of them at once, each a step further whenever its screen allows.
    auto deadline = Clock::now() + 90s;
    for (;;) {
        bool allDone = true;
        for (auto& r : readers) {
            r->Advance();
            allDone = allDone && (r->step == Reader::Step::Done ||
                                  r->term.status().how != ExitStatus::How::Running);
        }
        if (allDone || Clock::now() > deadline) break;
        // The next round when any of them has written something.
        readers.front()->term.Pump(5ms);
    }

    for (int i = 0; i < kReaders; ++i) {
        SCOPED_TRACE("reader " + std::to_string(i + 1));
        Terminal& t = readers[size_t(i)]->term;
        ASSERT_EQ(readers[size_t(i)]->step, Reader::Step::Done)
            << "still " << readers[size_t(i)]->StepName() << "\n"
            << t.Dump();
        // ssh hands on the reader's own exit status.
        EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
        std::vector<std::string> history = t.History();
        ASSERT_GE(history.size(), 2u) << t.Dump();
        EXPECT_EQ(history[history.size() - 2], "Morvane (MRV) · Issue #1") << t.Dump();
        EXPECT_EQ(history.back(), kFarewell) << t.Dump();
    }
}

// A client that asks for a command of its own still gets the reader, and the
// command never runs; of its environment, COLORTERM is passed on.
TEST_F(Serving, ACommandAskedForByTheClientIsNotRunAndTheReaderStartsInstead) {
    TempDir witness("mrv-ssh-witness");
    // The readers' user could leave its mark here.
    std::filesystem::permissions(witness.path(), std::filesystem::perms::all);
    std::string mark = witness.path() + "/ran";
    Terminal t(Client({"--", "touch " + mark + "; echo COMMAND-RAN"}));
    ASSERT_TRUE(t.WaitFor([&] { return AtTitlePrompt(t); }, "the title prompt"));
    // The client's COLORTERM got through: the prompt in 24-bit light grey.
    Cell prompt = t.CellAt(Col(54), Row25(23));
    EXPECT_EQ(prompt.fgIndex, -1) << "drawn with palette colour " << prompt.fgIndex;
    EXPECT_EQ(prompt.fg, RgbOf(0xAAAAAA));
    t.Write("N");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(t.Output().find("COMMAND-RAN"), std::string::npos) << t.Dump();
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the client's command ran";
}

// Forwarding of every kind is refused: asked for a remote port forward that
// must succeed, the client gives up at once.
TEST_F(Serving, AClientAskingForAPortForwardIsRefused) {
    Options o = Client({"-N", "-o", "ExitOnForwardFailure=yes", "-R", "127.0.0.1:0:127.0.0.1:9"});
    // With its errors shown this time.
    std::erase(o.argv, "-q");
    Terminal t(o);
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(255)) << t.Dump();
    EXPECT_NE(t.Output().find("remote port forwarding failed"), std::string::npos) << t.Dump();
    // It did log in: the refusal is the forward's.
    EXPECT_NE(server_.Log().find("Accepted publickey for " + server_.user()), std::string::npos);
}

// The readers' user lives as long as its server; one that a killed run
// left behind goes at the next start, once its process is gone.
TEST(ServingUsers, NoReadersUserOutlivesItsServer) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    std::string leftBehind = sshd::UserName(gone, 1);
    if (geteuid() != 0 || access(sshd::Setup().sshd.c_str(), X_OK) != 0)
        GTEST_SKIP() << "needs root and sshd, as the serving tests do";
    ASSERT_EQ(std::system(("/usr/sbin/useradd --system --no-create-home --home-dir / "
                           "--shell /bin/sh " +
                           leftBehind)
                              .c_str()),
              0);
    std::string user;
    {
        sshd::Server server;
        ASSERT_EQ(server.Start(TestSetup()), "");
        user = server.user();
        EXPECT_TRUE(UserExists(user));
        EXPECT_FALSE(UserExists(leftBehind)) << "the user of a killed run stays";
    }
    EXPECT_FALSE(UserExists(user)) << "the server's own user stays";
}

// Readers are served from a magazine folder that only root may enter, as a
// checkout in /root or in a home folder of mode 0700 is.
TEST(ServingUsers, AMagazineFolderTheReadersCannotEnterIsServed) {
    TempDir home("mrv-ssh-home");
    ASSERT_EQ(chmod(home.path().c_str(), 0700), 0);
    std::string magazine = home.path() + "/magazine";
    std::filesystem::copy(MRV_E2E_MAGAZINE_DIR, magazine);
    sshd::Setup setup = TestSetup();
    setup.magazineDir = magazine;
    setup.program = magazine + "/" + std::filesystem::path(MRV_E2E_PROGRAM).filename().string();
    sshd::Server server;
    std::string error = server.Start(setup);
    if (error.rfind("skip:", 0) == 0) GTEST_SKIP() << error.substr(6);
    ASSERT_EQ(error, "");
    Options o;
    o.argv = server.ClientArgv();
    Terminal t(o);
    ASSERT_TRUE(t.WaitFor([&] { return AtTitlePrompt(t); }, "the title prompt"))
        << t.Dump() << "\nsshd's log:\n"
        << server.Log();
    t.Write("N");
    EXPECT_EQ(t.WaitExit(), ExitStatus::Exited(0)) << t.Dump();
    EXPECT_EQ(ReportsIn(server.WritableDir()), "") << "the reader's sanitizers reported";
}

} // namespace
