// Many readers at once, idle at the menu screen: the CPU and memory each one
// costs, in pseudo-terminals of their own and through the SSH set-up.
//
//   bench_readers [seconds] [counts] [ssh-count]
//       seconds    idle measurement, default 10
//       counts     readers in pseudo-terminals, default 10,100,500
//       ssh-count  readers through sshd, default 100 (0: none; needs root)
//
// Each reader is the real mrv, answered "Y" at its title prompt; once all of
// them show the menu screen, nobody types for the given seconds and the CPU
// they use is read from /proc, with their resident memory (RSS, and PSS,
// which shares the pages of the one program image out among them). Through
// SSH, each reader is an ssh client in a pseudo-terminal of its own, logging
// in to a real sshd on a loopback port set up from docs/morvane-sshd.conf;
// sshd's own processes for each connection are counted apart.
#include "bench/vt.h"
#include "tests/ssh/sshd_server.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vt::Clock;

// One reader's terminal, watching its output for a text.
struct Seat {
    std::unique_ptr<vt::Pty> pty;
    std::string tail;
    bool atPrompt = false, atMenu = false;
    bool answered = false;
};

void Watch(Seat& s) {
    s.pty->onOutput = [&s](std::string_view bytes) {
        s.tail += bytes;
        // The prompt and the menu screen's label each reach the terminal as
        // one run of text.
        if (!s.atPrompt && s.tail.find("Choice") != std::string::npos) s.atPrompt = true;
        if (s.answered && !s.atMenu && s.tail.find("QUIT") != std::string::npos) s.atMenu = true;
        if (s.tail.size() > 64) s.tail.erase(0, s.tail.size() - 64);
    };
}

// Reads every terminal that has something, for up to timeout.
void PumpAll(std::vector<Seat>& seats, std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    for (Seat& s : seats)
        fds.push_back({s.pty->fd(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), int(timeout.count())) <= 0) return;
    for (size_t i = 0; i < seats.size(); ++i)
        if (fds[i].revents) seats[i].pty->Pump();
}

// Brings every seat to the menu screen; false (with a count) if they do not
// all get there in time.
bool AllToTheMenu(std::vector<Seat>& seats, std::chrono::seconds timeout, double& seconds) {
    auto start = seats.front().pty->started(), deadline = Clock::now() + timeout;
    for (;;) {
        size_t atMenu = 0;
        for (Seat& s : seats) {
            if (s.atPrompt && !s.answered) {
                s.pty->Write("y");
                s.answered = true;
                s.tail.clear();
            }
            atMenu += s.atMenu;
        }
        if (atMenu == seats.size()) break;
        if (Clock::now() > deadline) {
            size_t atPrompt = 0;
            for (Seat& s : seats)
                atPrompt += s.atPrompt;
            std::printf("    only %zu of %zu reached the title prompt and %zu the menu in %lld s\n",
                        atPrompt, seats.size(), atMenu, (long long)timeout.count());
            return false;
        }
        PumpAll(seats, 20ms);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The menu's opening animation and the last frames.
    auto settle = Clock::now() + 1s;
    while (Clock::now() < settle)
        PumpAll(seats, 20ms);
    return true;
}

struct Usage {
    double cpu = 0; // seconds
    long rss = 0, pss = 0;
};

// The processes of a tree below root, by name ("mrv", "sshd").
std::map<std::string, std::vector<pid_t>> Descendants(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    std::map<pid_t, std::string> names;
    DIR* d = opendir("/proc");
    while (dirent* e = d ? readdir(d) : nullptr) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string s((std::istreambuf_iterator<char>(stat)), {});
        size_t open = s.find('('), close = s.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        names[pid] = s.substr(open + 1, close - open - 1);
        pid_t ppid = 0;
        std::sscanf(s.c_str() + close + 2, "%*c %d", &ppid);
        children[ppid].push_back(pid);
    }
    if (d) closedir(d);
    std::map<std::string, std::vector<pid_t>> out;
    std::vector<pid_t> todo = children[root];
    while (!todo.empty()) {
        pid_t p = todo.back();
        todo.pop_back();
        out[names[p]].push_back(p);
        for (pid_t c : children[p])
            todo.push_back(c);
    }
    return out;
}

Usage Sample(const std::vector<pid_t>& pids) {
    Usage u;
    for (pid_t p : pids) {
        u.cpu += std::max(0.0, vt::CpuSeconds(p));
        u.rss += std::max(0L, vt::StatusKib(p, "VmRSS"));
        u.pss += std::max(0L, vt::PssKib(p));
    }
    return u;
}

// Idle for seconds, reading the terminals; CPU used over the stretch.
struct Idle {
    Usage before, after;
    uint64_t bytes = 0;
};

Idle MeasureIdle(std::vector<Seat>& seats, const std::vector<std::vector<pid_t>>& groups,
                 double seconds, std::vector<Usage>& perGroup) {
    Idle idle;
    uint64_t bytes = 0;
    for (Seat& s : seats)
        bytes += s.pty->bytes();
    perGroup.clear();
    for (const auto& g : groups)
        perGroup.push_back(Sample(g));
    auto end = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        PumpAll(seats, 50ms);
    for (size_t i = 0; i < groups.size(); ++i) {
        Usage now = Sample(groups[i]);
        perGroup[i].cpu = now.cpu - perGroup[i].cpu;
        perGroup[i].rss = now.rss;
        perGroup[i].pss = now.pss;
    }
    for (Seat& s : seats)
        idle.bytes += s.pty->bytes();
    idle.bytes -= bytes;
    return idle;
}

void PrintRow(const char* what, size_t count, const Usage& u, double seconds) {
    if (count == 0) return;
    std::printf("    %-22s %4zu processes: %.4f%% of a core each (%.3f%% all together), "
                "RSS %6.0f KiB each, PSS %6.0f KiB each\n",
                what, count, u.cpu / seconds * 100.0 / double(count), u.cpu / seconds * 100.0,
                double(u.rss) / double(count), double(u.pss) / double(count));
}

std::vector<pid_t> PidsOf(const std::vector<Seat>& seats) {
    std::vector<pid_t> pids;
    for (const Seat& s : seats)
        pids.push_back(s.pty->pid());
    return pids;
}

int Local(int count, double seconds) {
    std::printf("\n%d readers in pseudo-terminals of 100x52\n", count);
    std::string room = vt::RoomForTerminals(count);
    if (!room.empty()) {
        std::printf("    not run: %s\n", room.c_str());
        return 1;
    }
    std::vector<Seat> seats(static_cast<size_t>(count));
    for (Seat& s : seats) {
        vt::Options o;
        o.argv = {MRV_PATH};
        o.cwd = MRV_MAGAZINE_DIR;
        o.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
        o.screen = false;
        s.pty = std::make_unique<vt::Pty>(o);
        Watch(s);
    }
    double toMenu = 0;
    if (!AllToTheMenu(seats, 120s, toMenu)) return 1;
    std::printf("    all at the menu screen %.2f s after the first was started\n", toMenu);
    std::vector<Usage> u;
    Idle idle = MeasureIdle(seats, {PidsOf(seats)}, seconds, u);
    PrintRow("mrv", seats.size(), u[0], seconds);
    std::printf("    %llu bytes written by all of them over %.0f s of idling\n",
                (unsigned long long)idle.bytes, seconds);
    return 0;
}

int OverSsh(int count, double seconds) {
    std::printf("\n%d readers through sshd (ssh clients in pseudo-terminals of 100x52)\n", count);
    std::string room = vt::RoomForTerminals(count * 2);
    if (!room.empty()) {
        std::printf("    not run: %s\n", room.c_str());
        return 1;
    }
    sshd::Server server;
    sshd::Setup setup;
    setup.configTemplate = MRV_SSHD_CONFIG;
    setup.program = MRV_PATH;
    setup.magazineDir = MRV_MAGAZINE_DIR;
    std::string error = server.Start(setup);
    if (!error.empty()) {
        std::printf("    not run: %s\n", error.c_str());
        return error.rfind("skip:", 0) == 0 ? 0 : 1;
    }
    std::vector<Seat> seats(static_cast<size_t>(count));
    // The file lets one address have ten unfinished logins at a time
    // (PerSourceMaxStartups), and these all come from 127.0.0.1: they log
    // in ten at a time, each wave once the one before it is in.
    constexpr size_t kWave = 10;
    for (size_t i = 0; i < seats.size(); ++i) {
        Seat& s = seats[i];
        vt::Options o;
        o.argv = server.ClientArgv();
        o.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
        o.screen = false;
        s.pty = std::make_unique<vt::Pty>(o);
        Watch(s);
        if ((i + 1) % kWave != 0 && i + 1 != seats.size()) continue;
        auto in = Clock::now() + 30s;
        for (size_t j = i + 1 - std::min(i + 1, kWave); j <= i; ++j)
            while (seats[j].pty->bytes() == 0 && Clock::now() < in)
                seats[j].pty->Pump(10ms);
    }
    double toMenu = 0;
    if (!AllToTheMenu(seats, 120s, toMenu)) {
        std::printf("    sshd's log ends:\n%s\n",
                    server.Log()
                        .substr(server.Log().size() > 2000 ? server.Log().size() - 2000 : 0)
                        .c_str());
        return 1;
    }
    std::printf("    all at the menu screen %.2f s after the first was started\n", toMenu);
    auto tree = Descendants(server.pid());
    std::vector<Usage> u;
    Idle idle = MeasureIdle(seats, {tree["mrv"], tree["sshd"], PidsOf(seats)}, seconds, u);
    PrintRow("mrv", tree["mrv"].size(), u[0], seconds);
    PrintRow("sshd (2 a connection)", tree["sshd"].size(), u[1], seconds);
    PrintRow("ssh (the clients)", seats.size(), u[2], seconds);
    std::printf("    %llu bytes reached the clients over %.0f s of idling\n",
                (unsigned long long)idle.bytes, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<int> counts = {10, 100, 500};
    if (argc > 2) {
        counts.clear();
        std::stringstream list(argv[2]);
        for (std::string n; std::getline(list, n, ',');)
            counts.push_back(std::atoi(n.c_str()));
    }
    int sshCount = argc > 3 ? std::atoi(argv[3]) : 100;
    std::printf("%ld cores; idle measured over %.0f s\n", sysconf(_SC_NPROCESSORS_ONLN), seconds);
    int status = 0;
    for (int n : counts)
        if (n > 0) status |= Local(n, seconds);
    if (sshCount > 0) status |= OverSsh(sshCount, seconds);
    return status;
}
