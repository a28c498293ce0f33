#include "app/magazine_dir.h"

#include "program/article/datafile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace program;

#ifndef MRV_INSTALL_DATADIR
#define MRV_INSTALL_DATADIR "/usr/local/share/morvane"
#endif
// The same folder below the installation's prefix: share/morvane, or
// lib/morvane in the Debian package (docs/PACKAGING.md).
#ifndef MRV_INSTALL_RELDIR
#define MRV_INSTALL_RELDIR "share/morvane"
#endif

namespace {

bool Readable(const std::string& path) {
    FILE* f = OpenRegularFile(path.c_str());
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The folder of the running program, "" when the system does not say.
std::string ExecutableDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

// The folder with every link and "." resolved, as it was given when it does
// not exist.
std::string Canonical(const std::string& dir) {
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? std::string(buf) : dir;
}

std::string CurrentDir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// The magazine folder beside the bin/ folder of the running mrv
// (bin/../share/morvane), "" when there is none; this finds a tree installed
// under another prefix, or moved, or a package unpacked anywhere.
std::string BesideBinDir() {
    std::string exe = ExecutableDir();
    if (exe.empty()) return "";
    char buf[PATH_MAX];
    return realpath((exe + "/../" MRV_INSTALL_RELDIR).c_str(), buf) ? std::string(buf) : "";
}

} // namespace

std::string InstalledMagazineDir() {
    std::string beside = BesideBinDir();
    return beside.empty() ? MRV_INSTALL_DATADIR : beside;
}

std::string ProgramDir(const char* program) {
    for (const std::string& dir :
         {ExecutableDir(), BesideBinDir(), std::string(MRV_INSTALL_DATADIR)}) {
        if (dir.empty()) continue;
        struct stat st {};
        std::string path = dir + "/" + program;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return Canonical(dir);
    }
    return "";
}

std::string FindMagazineDir(const char* file) {
    if (Readable(file)) return "";
    // Each folder is looked in and named once, however it is reached: the
    // current folder is often the reader's own.
    std::vector<std::string> looked = {Canonical(CurrentDir())};
    for (const std::string& dir :
         {ExecutableDir(), BesideBinDir(), std::string(MRV_INSTALL_DATADIR)}) {
        if (dir.empty()) continue;
        std::string canonical = Canonical(dir);
        if (std::find(looked.begin(), looked.end(), canonical) != looked.end()) continue;
        if (Readable(dir + "/" + file) && chdir(dir.c_str()) == 0) return "";
        looked.push_back(canonical);
    }
    std::string list;
    for (const std::string& dir : looked)
        list += (list.empty() ? "" : ", ") + dir;
    return list;
}
