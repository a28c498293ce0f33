// Where the magazine's files are: the current folder, else the folder of
// the mrv being run, else the folder it was installed with.
#pragma once

#include <string>

// Changes to the first of those folders that holds a readable `file`, and
// returns "". Where none does, stays in the current folder and returns the
// folders looked in, for the report.
std::string FindMagazineDir(const char* file);

// Where the installed magazine is looked for: share/morvane (lib/morvane in
// the Debian package) beside the bin/
// folder of this mrv when there is one, else the folder it was installed with.
std::string InstalledMagazineDir();
