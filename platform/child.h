// Starting a program and waiting for its end.
#pragma once

#include <string>
#include <vector>

// Runs argv[0] as given (a path, not looked up along PATH) with argv as its
// arguments and the environment and current directory unchanged. Returns
// its exit status, or -1 when it could not be started.
int RunAndWait(const std::vector<std::string>& argv);
