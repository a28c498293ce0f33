// A program run to its end without a terminal, as under a service manager:
// a session of its own with no controlling terminal, standard input from a
// file, standard output and error read through pipes.
#pragma once

#include "tests/support/terminal/pty_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace testterm {

struct Captured {
    ExitStatus status; // Running: it could not be started, or was killed
    std::string out, err;
    std::string error; // why it could not be run to its end, if so
};

// argv[0] is the program's path; the environment is ours. Killed when it
// has not ended by timeout.
Captured RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& stdinPath = "/dev/null",
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace testterm
