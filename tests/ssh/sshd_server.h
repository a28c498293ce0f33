// A real OpenSSH server on a loopback port, set up as docs/morvane-sshd.conf
// sets up a sysop's server: a login as the readers' user starts the reader in
// the magazine folder and nothing else. Everything it needs is made in a
// temporary folder of its own (host key, client key, known hosts, config,
// log) and thrown away with it.
//
// The server is the system's own sshd binary with privilege separation, run
// as root (without root it cannot hand a terminal to a login, so Start says
// to skip). The readers' user is a system user of this server's own,
// kUserPrefix and the test's process id and a count (no password, home "/",
// shell /bin/sh; only this server, with this run's key, lets it in), made at
// Start and removed with the server. One left by a run that was killed is
// removed by the next Start once its process is gone.
//
// The reader runs from a copy of the magazine folder in the server's
// temporary folder under /tmp, which the readers' user can always enter,
// whatever the permissions of the build folder (a checkout in /root, or in
// a home folder of mode 0700).
//
// Used by the SSH end-to-end test and by the many-readers benchmark, so it
// reports errors as text and knows nothing of the test framework.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sshd {

inline constexpr const char* kUserPrefix = "mrv-sshtest-";

struct Setup {
    std::string sshd = "/usr/sbin/sshd";
    std::string ssh = "/usr/bin/ssh";
    std::string keygen = "/usr/bin/ssh-keygen";
    std::string configTemplate; // docs/morvane-sshd.conf
    std::string program;        // the reader
    std::string magazineDir;    // its folder, copied for the server
    // Extra words for the ForceCommand, put before the program (for
    // example "env ASAN_OPTIONS=..."), made from the folder the reader may
    // write to; the test sends the sanitizers' reports there.
    std::function<std::string(const std::string& writableDir)> commandPrefix;
    // false: the forced command's limit on data is left out (a reader built
    // with the sanitizers maps terabytes of shadow memory).
    bool dataLimit = true;
    // In place of the file's MRV_IDLE_SECONDS ("3"); empty: as the file
    // has it.
    std::string idleSeconds;
};

// The name of the readers' user of a process's serial-th server.
std::string UserName(pid_t pid, int serial);

class Server {
  public:
    Server() = default;
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Makes keys and config and starts sshd; empty on success, else why not.
    // A reason that starts with "skip:" means this machine cannot run it.
    std::string Start(const Setup& setup);
    // Ends the listening server (connections already made run on).
    void Stop();

    // An ssh command line for one reader: a terminal forced (-tt), this
    // server's key and known hosts only, no user configuration, COLORTERM
    // passed on. More arguments (options, a remote command) go at the end.
    std::vector<std::string> ClientArgv(const std::vector<std::string>& extra = {}) const;

    const std::string& user() const { return user_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& dir() const { return dir_; }
    // A folder the reader may write to (the sanitizers' reports).
    std::string WritableDir() const { return dir_ + "/writable"; }
    // The copy of the magazine folder the readers run in.
    std::string MagazineDir() const { return dir_ + "/magazine"; }
    std::string Log() const; // what sshd has written so far

  private:
    std::string MakeUser();
    std::string CopyMagazine(const Setup& setup);
    std::string MakeFiles(const Setup& setup);
    std::string Launch(const Setup& setup);

    std::string ssh_, dir_, user_, program_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace sshd
