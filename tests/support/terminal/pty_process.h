// A program started in a pseudo-terminal of its own: the far end of the pty
// for the tests and the benchmarks to read, write, resize and hang up, and
// the program's end. No test framework: the e2e harness, the viewer's
// answering terminal and the benchmarks all start their programs here.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace testterm {

struct ExitStatus {
    enum class How { Running, Exited, Signalled };
    How how = How::Running;
    int value = 0; // exit code or signal number

    static ExitStatus Exited(int code) { return {How::Exited, code}; }
    static ExitStatus Signalled(int sig) { return {How::Signalled, sig}; }
    static ExitStatus FromWait(int waitStatus);
    bool operator==(const ExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);

struct Launch {
    std::vector<std::string> argv; // argv[0] is the program's path, unless path is given
    std::string path;
    std::string cwd = ".";
    // The whole environment, "NAME=value" each (see child_env.h).
    std::vector<std::string> env;
    int cols = 100, rows = 52;
    int pixelWidth = 0, pixelHeight = 0; // of the whole window; 0: unknown
};

class PtyProcess {
  public:
    // Starts the program at once; ok() says whether it could be.
    explicit PtyProcess(Launch launch);
    // Kills the program if it still runs, and reaps it.
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& error() const { return error_; } // why not ok()
    pid_t pid() const { return pid_; }
    int fd() const { return master_; } // -1 after Hangup

    // Reads all there is, waiting up to timeout for the first bytes, and
    // hands each stretch to sink. False once the output has ended (the last
    // holder of the program's side has closed it, or Hangup).
    bool Read(std::chrono::milliseconds timeout, const std::function<void(std::string_view)>& sink);
    bool ended() const { return eof_; }

    // Writes all of bytes. Where the program does not read, waits for room
    // and calls whileBlocked (if any) between tries, so that the caller can
    // keep the program's output flowing, until timeout has passed; 0 tries
    // once. The count of bytes left unwritten (0: all written; also 0 when
    // the program is gone, as there is nobody left to write to).
    size_t WriteAll(std::string_view bytes, std::chrono::milliseconds timeout,
                    const std::function<void()>& whileBlocked = {});

    // A new window size; the kernel sends SIGWINCH to the program.
    void Resize(int cols, int rows, int pixelWidth = 0, int pixelHeight = 0);
    void Signal(int sig);
    // The terminal goes away: its side of the pty is closed, as when a
    // window is closed or a connection drops.
    void Hangup();

    // The program's end, if it has come (block: waits for it).
    ExitStatus Reap(bool block = false);
    ExitStatus status() const { return status_; }
    // Reads to the end of the output (sink may be empty) and waits for the
    // program's end, up to timeout.
    ExitStatus Finish(std::chrono::milliseconds timeout,
                      const std::function<void(std::string_view)>& sink = {});

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool eof_ = false;
    ExitStatus status_;
    std::string error_;
};

// Milliseconds left until a deadline, never below 0.
int MsLeft(std::chrono::steady_clock::time_point deadline);

} // namespace testterm
