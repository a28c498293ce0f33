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

// The folder of the programs installed with this mrv (the picture viewer):
// the first of the folder of the mrv being run, share/morvane beside its
// bin/ folder and the folder it was installed with that holds `program` as
// a regular file; "" when none does. Never the current folder as such: a
// magazine folder someone else made may hold a program of that name.
std::string ProgramDir(const char* program);
