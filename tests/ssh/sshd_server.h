// A real OpenSSH server on a loopback port, set up as docs/morvane-sshd.conf
// sets up a sysop's server: a login as the readers' user starts the reader in
// the magazine folder and nothing else. Everything it needs is made in a
// temporary folder of its own (host key, client key, known hosts, config,
// log) and thrown away with it.
//
// The server is the system's own sshd binary with privilege separation, run
// as root (without root it cannot hand a terminal to a login, so Start says
// to skip). The readers' user is the system user kTestUser, made on first use
// and left in place for the next run and for runs at the same time (no
// password, home "/", shell /bin/sh; only this server, with this run's key,
// lets it in).
//
// Used by the SSH end-to-end test and by the many-readers benchmark, so it
// reports errors as text and knows nothing of the test framework.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sshd {

inline constexpr const char* kTestUser = "mrv-sshtest";

struct Setup {
    std::string sshd = "/usr/sbin/sshd";
    std::string ssh = "/usr/bin/ssh";
    std::string keygen = "/usr/bin/ssh-keygen";
    std::string configTemplate; // docs/morvane-sshd.conf
    std::string program;        // the reader
    std::string magazineDir;    // where it runs
    // Extra words for the ForceCommand, put before the program (for
    // example "env ASAN_OPTIONS=..."), made from the folder the reader may
    // write to; the test sends the sanitizers' reports there.
    std::function<std::string(const std::string& writableDir)> commandPrefix;
};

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
    std::string Log() const; // what sshd has written so far

  private:
    std::string MakeFiles(const Setup& setup);
    std::string Launch(const Setup& setup);

    std::string ssh_, dir_, user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace sshd
