#include "tests/ssh/sshd_server.h"

#include "tests/support/terminal/run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace sshd {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    {
        std::ofstream out(path, std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    return chmod(path.c_str(), mode) == 0;
}

// Quoted for the user's shell, which runs the ForceCommand.
std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a program to its end, its output dropped; the exit status, or -1.
int Run(const std::vector<std::string>& argv) {
    testterm::ExitStatus s = testterm::RunWithoutTerminal(argv, ".").status;
    return s.how == testterm::ExitStatus::How::Exited ? s.value : -1;
}

// A loopback port nobody listens on just now.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool IsRoot(std::string& error) {
    // Without root, sshd cannot give the session's terminal to the user
    // nor write the login records, and ends every login that asks for a
    // terminal.
    if (geteuid() == 0) return true;
    error = "skip: sshd needs root to hand a terminal to a login; run as root (as CI does)";
    return false;
}

// useradd and userdel lock the user database and give up at once when
// another one holds it: they are tried again for a while.
int RunWhileLocked(const std::vector<std::string>& argv) {
    int status = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        status = Run(argv);
        if (status == 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}

// Removes a readers' user, forcibly if a process of its outlives the grace.
void RemoveUser(const std::string& user) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (getpwnam(user.c_str()) && std::chrono::steady_clock::now() < deadline) {
        if (Run({"/usr/sbin/userdel", user}) == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (getpwnam(user.c_str())) RunWhileLocked({"/usr/sbin/userdel", "--force", user});
}

// The readers' users of runs whose process has ended (killed before they
// could remove their user).
std::vector<std::string> UsersLeftBehind() {
    std::vector<std::string> stale;
    std::ifstream passwd("/etc/passwd");
    const std::string prefix = kUserPrefix;
    for (std::string line; std::getline(passwd, line);) {
        std::string name = line.substr(0, line.find(':'));
        if (name.rfind(prefix, 0) != 0) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    return stale;
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // Readable (and, for programs, runnable) by the readers' user.
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) return false;
    return chmod(to.c_str(), (st.st_mode & S_IXUSR) ? 0755 : 0644) == 0;
}

} // namespace

std::string UserName(pid_t pid, int serial) {
    return std::string(kUserPrefix) + std::to_string(pid) + "-" + std::to_string(serial);
}

Server::~Server() {
    Stop();
    if (!user_.empty()) RemoveUser(user_);
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string Server::Log() const {
    return dir_.empty() ? "" : ReadFile(dir_ + "/sshd.log");
}

std::string Server::MakeUser() {
    for (const std::string& stale : UsersLeftBehind())
        RemoveUser(stale);
    static int serial = 0;
    std::string name = UserName(getpid(), ++serial);
    if (RunWhileLocked({"/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir", "/",
                        "--shell", "/bin/sh", "--password", "*", name}) != 0 ||
        !getpwnam(name.c_str()))
        return "cannot make the system user " + name + " with useradd";
    user_ = name;
    return "";
}

std::string Server::CopyMagazine(const Setup& setup) {
    namespace fs = std::filesystem;
    if (mkdir(MagazineDir().c_str(), 0755) != 0 || chmod(MagazineDir().c_str(), 0755) != 0)
        return "cannot make " + MagazineDir();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(setup.magazineDir, ec)) {
        if (!entry.is_regular_file()) continue;
        if (!CopyFile(entry.path(), MagazineDir() / entry.path().filename()))
            return "cannot copy " + entry.path().string() + " to " + MagazineDir();
    }
    if (ec) return "cannot read the magazine folder " + setup.magazineDir + ": " + ec.message();
    fs::path program = fs::path(MagazineDir()) / fs::path(setup.program).filename();
    if (!fs::exists(program) && !CopyFile(setup.program, program))
        return "cannot copy " + setup.program + " to " + MagazineDir();
    program_ = program.string();
    return "";
}

std::string Server::Start(const Setup& setup) {
    for (const std::string* tool : {&setup.sshd, &setup.ssh, &setup.keygen})
        if (access(tool->c_str(), X_OK) != 0)
            return "skip: " + *tool + " is not installed (openssh-server, openssh-client)";
    ssh_ = setup.ssh;
    std::string error;
    if (!IsRoot(error)) return error;
    error = MakeUser();
    if (!error.empty()) return error;
    // sshd running as root insists on its privilege separation folder.
    mkdir("/run/sshd", 0755);

    // Under /tmp, not TMPDIR, which may lie in a folder the readers' user
    // cannot enter.
    std::string pattern = "/tmp/mrv-sshd-XXXXXX";
    if (!mkdtemp(pattern.data())) return "cannot make a temporary folder " + pattern;
    dir_ = pattern;
    // The readers' user reads the key list and the magazine here.
    chmod(dir_.c_str(), 0755);
    if (mkdir(WritableDir().c_str(), 0777) != 0 || chmod(WritableDir().c_str(), 01777) != 0)
        return "cannot make " + WritableDir();
    error = CopyMagazine(setup);
    if (!error.empty()) return error;
    error = MakeFiles(setup);
    if (!error.empty()) return error;
    return Launch(setup);
}

std::string Server::MakeFiles(const Setup& setup) {
    for (const char* key : {"host_key", "client_key"})
        if (Run({setup.keygen, "-q", "-t", "ed25519", "-N", "", "-C", std::string("mrv-") + key,
                 "-f", dir_ + "/" + key}) != 0)
            return std::string("ssh-keygen could not make the ") + key;
    if (!WriteFile(dir_ + "/authorized_keys", ReadFile(dir_ + "/client_key.pub"), 0644))
        return "cannot write the key list";

    std::string config = ReadFile(setup.configTemplate);
    if (config.empty()) return "cannot read " + setup.configTemplate;
    // The sysop's drop-in, with the user, the key list and the reader's
    // place made this run's own; every other line as it stands.
    std::ostringstream dropIn;
    std::istringstream lines(config);
    bool forced = false;
    for (std::string line; std::getline(lines, line);) {
        std::string word = line.substr(0, line.find_first_of(" \t", line.find_first_not_of(" \t")));
        word.erase(0, word.find_first_not_of(" \t"));
        std::string indent = line.substr(0, line.find_first_not_of(" \t"));
        if (word == "Match") {
            line = "Match User " + user_;
        } else if (word == "ForceCommand") {
            // The file's command with its limits, in this server's folder
            // and with this run's reader: "cd FOLDER && ... PROGRAM".
            std::string command = line.substr(line.find("ForceCommand") + 13);
            size_t cd = command.find("cd "), afterCd = command.find(" && ", cd);
            size_t program = command.rfind(' ');
            if (cd != 0 || afterCd == std::string::npos || program < afterCd)
                return setup.configTemplate + ": ForceCommand is not \"cd FOLDER && ... PROGRAM\"";
            std::string limits = command.substr(afterCd, program + 1 - afterCd);
            size_t idle = limits.find("MRV_IDLE_SECONDS=");
            if (idle != std::string::npos && !setup.idleSeconds.empty()) {
                idle += 17;
                limits.replace(idle, limits.find(' ', idle) - idle, setup.idleSeconds);
            }
            if (!setup.dataLimit) {
                size_t d = limits.find("ulimit -d ");
                if (d != std::string::npos) limits.erase(d, limits.find("&& ", d) + 3 - d);
            }
            std::string prefix = setup.commandPrefix ? setup.commandPrefix(WritableDir()) : "";
            line = indent + "ForceCommand cd " + ShellQuoted(MagazineDir()) + limits + prefix +
                   (prefix.empty() ? "" : " ") + ShellQuoted(program_);
            forced = true;

        } else if (word == "AuthorizedKeysFile") {
            line = indent + "AuthorizedKeysFile " + dir_ + "/authorized_keys";
        }
        dropIn << line << "\n";
    }
    if (!forced) return setup.configTemplate + " has no ForceCommand";
    if (!WriteFile(dir_ + "/morvane.conf", dropIn.str(), 0644)) return "cannot write the drop-in";
    return "";
}

std::string Server::Launch(const Setup& setup) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        if (port_ == 0) return "no free loopback port";
        // What a sysop's sshd_config holds around the drop-in, for this
        // server alone. PAM stays out: its session modules expect a real
        // login (pam_loginuid fails in containers). The key list lives in
        // the temporary folder, whose parent is world-writable, hence
        // StrictModes off.
        std::ostringstream cfg;
        cfg << "Include " << dir_ << "/morvane.conf\n"
            << "ListenAddress 127.0.0.1:" << port_ << "\n"
            << "HostKey " << dir_ << "/host_key\n"
            << "PidFile none\n"
            << "UsePAM no\n"
            << "StrictModes no\n"
            << "PermitRootLogin no\n"
            << "AllowUsers " << user_ << "\n"
            << "AuthenticationMethods publickey\n"
            << "PasswordAuthentication no\n"
            << "KbdInteractiveAuthentication no\n"
            << "PrintMotd no\n"
            << "PrintLastLog no\n";
        if (!WriteFile(dir_ + "/sshd_config", cfg.str(), 0644)) return "cannot write the config";
        std::string known =
            "[127.0.0.1]:" + std::to_string(port_) + " " + ReadFile(dir_ + "/host_key.pub");
        if (!WriteFile(dir_ + "/known_hosts", known, 0644)) return "cannot write known hosts";

        std::string log = dir_ + "/sshd.log";
        pid_ = fork();
        if (pid_ < 0) return std::string("fork: ") + std::strerror(errno);
        if (pid_ == 0) {
            int null = open("/dev/null", O_RDONLY);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            // Its own process group, so that a stray terminal signal of the
            // test's never reaches it.
            setpgid(0, 0);
            std::string config = dir_ + "/sshd_config";
            execl(setup.sshd.c_str(), setup.sshd.c_str(), "-D", "-e", "-f", config.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find("Server listening on") != std::string::npos) return "";
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            Stop();
            return "sshd did not start listening within 10 s:\n" + Log();
        }
        // Someone took the port in between: try another.
        if (Log().find("Address already in use") == std::string::npos)
            return "sshd ended at its start:\n" + Log();
    }
    return "no loopback port could be had for sshd:\n" + Log();
}

void Server::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

std::vector<std::string> Server::ClientArgv(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {
        ssh_,
        "-F",
        "/dev/null",
        "-q",
        "-tt",
        "-p",
        std::to_string(port_),
        "-l",
        user_,
        "-i",
        dir_ + "/client_key",
        "-o",
        "IdentitiesOnly=yes",
        "-o",
        "BatchMode=yes",
        "-o",
        "UserKnownHostsFile=" + dir_ + "/known_hosts",
        "-o",
        "GlobalKnownHostsFile=/dev/null",
        "-o",
        "StrictHostKeyChecking=yes",
        "-o",
        "SendEnv=COLORTERM",
        "-o",
        "ConnectTimeout=10",
    };
    // Options first, then the host, then a command if any: extra holds
    // options up to "--" and the command after it.
    auto split = std::find(extra.begin(), extra.end(), "--");
    argv.insert(argv.end(), extra.begin(), split);
    argv.push_back("127.0.0.1");
    if (split != extra.end()) argv.insert(argv.end(), split + 1, extra.end());
    return argv;
}

} // namespace sshd
