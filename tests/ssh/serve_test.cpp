// The magazine served to several readers at once over SSH, as a sysop sets it
// up from docs/morvane-sshd.conf: each reader is a real ssh client in a
// terminal of its own, logging in to a real sshd on a loopback port.
#include "tests/e2e/harness.h"
#include "tests/ssh/sshd_server.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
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
    // The sanitizers map terabytes of shadow memory.
    setup.dataLimit = false;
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

// The reader processes of the readers' user, by their process ids.
std::vector<pid_t> ReadersOf(const std::string& user) {
    std::vector<pid_t> found;
    const passwd* pw = getpwnam(user.c_str());
    if (!pw) return found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != pw->pw_uid) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string what;
        std::getline(comm, what);
        if (what == "mrv") found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

// A line of /proc/PID/limits, its soft value: "Max cpu time" -> "300".
std::string Limit(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) {
            std::istringstream words(line.substr(name.size()));
            std::string soft;
            words >> soft;
            return soft;
        }
    return "";
}

// Clients that claim windows of absurd sizes, one that stops reading, and
// a crowd of logins all at once: each reader is bounded by the file's
// limits, and a well-behaved reader is served through it all.
TEST_F(Serving, HostileClientsCannotKeepAWellBehavedReaderFromBeingServed) {
    std::vector<std::unique_ptr<Terminal>> hostile;
    for (auto [cols, rows] : {std::pair{65535, 65535}, {20000, 20000}}) {
        Options o = Client();
        o.screen = false;
        o.cols = cols;
        o.rows = rows;
        hostile.push_back(std::make_unique<Terminal>(o));
    }
    // Never read: its reader's frames pile up in sshd and stall.
    Terminal stalled(Client());
    std::vector<std::unique_ptr<Terminal>> crowd;
    for (int i = 0; i < 8; ++i)
        crowd.push_back(std::make_unique<Terminal>(Client()));
    // The crowd logged in (from the one address all these come from, a
    // client beyond ten unfinished logins at once is refused), then the
    // well-behaved reader.
    auto in = Clock::now() + 30s;
    for (auto& t : crowd)
        while (Clock::now() < in && t->status().how == ExitStatus::How::Running &&
               !AtTitlePrompt(*t))
            t->Pump(20ms);

    Reader good(Client());
    auto deadline = Clock::now() + 60s;
    while (good.step != Reader::Step::Done && Clock::now() < deadline &&
           good.term.status().how == ExitStatus::How::Running) {
        good.Advance();
        for (auto& t : hostile)
            t->Pump();
        for (auto& t : crowd)
            t->Pump();
        good.term.Pump(5ms);
    }
    // The reader ended in the last read, with its farewell in it or still
    // unread: everything it wrote is read, then its step is taken.
    if (good.term.status().how != ExitStatus::How::Running) {
        good.term.WaitExit();
        good.Advance();
    }
    ASSERT_EQ(good.step, Reader::Step::Done) << "still " << good.StepName() << "\n"
                                             << good.term.Dump();
    EXPECT_EQ(good.term.WaitExit(), ExitStatus::Exited(0)) << good.term.Dump();
    for (auto& t : hostile)
        EXPECT_TRUE(
            t->WaitFor([&] { return t->Output().find("Yer' Choice:") != std::string::npos; },
                       "the title prompt in a huge window"));

    std::vector<pid_t> readers = ReadersOf(server_.user());
    ASSERT_FALSE(readers.empty()) << "no reader of " << server_.user() << " runs";
    for (pid_t pid : readers) {
        SCOPED_TRACE("reader " + std::to_string(pid));
        EXPECT_EQ(Limit(pid, "Max cpu time"), "300");
        EXPECT_EQ(Limit(pid, "Max open files"), "64");
        EXPECT_EQ(Limit(pid, "Max core file size"), "0");
        EXPECT_EQ(Limit(pid, "Max file size"), "524288");
    }
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::ifstream f("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                    "/children");
    std::vector<pid_t> children;
    for (pid_t p; f >> p;)
        children.push_back(p);
    return children;
}

bool Gone(pid_t pid) {
    return kill(pid, 0) != 0;
}

// A client that stops reading while its picture is drawn again and again
// (each resize of a large window is megabytes of blocks): sshd's buffers
// fill, and the viewer and the reader wait on a terminal that takes
// nothing. A signal that ends the reader still ends both, though the
// client never reads again.
TEST_F(Serving, AReaderWhoseClientStoppedReadingStillEndsOnASignal) {
    Options o = Client();
    o.screen = false;
    o.cols = 3000;
    o.rows = 1000;
    Terminal t(o);
    ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("Yer' Choice:") != std::string::npos; },
                          "the title"));
    // From here on nothing is read. To the pictures' menu, and its first
    // picture.
    t.Write("Y");
    std::this_thread::sleep_for(1500ms);
    t.Write("\x1b[C\x1b[C");
    std::this_thread::sleep_for(1500ms);
    t.Write("\r");
    pid_t reader = 0, viewer = 0;
    auto until = Clock::now() + 20s;
    while (!viewer && Clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        for (pid_t r : ReadersOf(server_.user()))
            if (std::vector<pid_t> c = ChildrenOf(r); c.size() == 1) reader = r, viewer = c[0];
    }
    ASSERT_NE(viewer, 0) << "the viewer never started";
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(300ms);
        t.Resize(3000 - i % 2, 1000);
    }
    std::ifstream waiting("/proc/" + std::to_string(viewer) + "/syscall");
    std::string syscall;
    std::getline(waiting, syscall);
    kill(reader, SIGTERM);
    until = Clock::now() + 20s;
    while ((!Gone(reader) || !Gone(viewer)) && Clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(Gone(reader)) << "the reader runs on; its viewer was in " << syscall;
    EXPECT_TRUE(Gone(viewer)) << "the viewer runs on, in " << syscall;
}

// A session in which nobody types is ended (the file says after 15 minutes;
// this server after 3 seconds), its reader with it, the terminal given back.
TEST(ServingIdle, AnIdleSessionIsEnded) {
    sshd::Setup setup = TestSetup();
    setup.idleSeconds = "3";
    sshd::Server server;
    std::string error = server.Start(setup);
    if (error.rfind("skip:", 0) == 0) GTEST_SKIP() << error.substr(6);
    ASSERT_EQ(error, "");
    Options o;
    o.argv = server.ClientArgv();
    Terminal t(o);
    ASSERT_TRUE(t.WaitFor([&] { return AtTitlePrompt(t); }, "the title prompt"));
    EXPECT_EQ(t.WaitExit(30s), ExitStatus::Exited(0)) << "the idle session stayed\n" << t.Dump();
    EXPECT_FALSE(t.AltScreen()) << t.Dump();
    auto until = Clock::now() + 10s;
    while (!ReadersOf(server.user()).empty() && Clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(ReadersOf(server.user()).empty()) << "the idle session's reader runs on";
    EXPECT_EQ(ReportsIn(server.WritableDir()), "") << "the reader's sanitizers reported";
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
