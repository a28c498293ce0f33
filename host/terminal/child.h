// Starting a program and waiting for its end.
#pragma once

#include <string>
#include <vector>

// Runs the program at `path` (not looked up along PATH) with argv as its
// arguments, argv[0] its name, and the environment and current directory
// unchanged. Returns
// its exit status, or -1 when it could not be started. The child gets the
// standard descriptors and no other. A child that stops by itself stops
// the reader too (see StopChild for the other way round).
int RunAndWait(const std::string& path, const std::vector<std::string>& argv);

// For a reader that is ending on a signal while a child runs (the child
// would be left behind, a shell's job no longer, with the terminal): sends
// the child the signal and waits up to two seconds for its end, then kills
// it. Async-signal-safe; does nothing when no child runs.
void EndChild(int sig);

// Passes a continue on to the child that runs, if any. Async-signal-safe.
void ContinueChild();

// Stops the child that runs, if any, and waits (a second at most) until it
// has stopped, having given the terminal back. Async-signal-safe.
void StopChild();
