/*
 * Moves the process into a directory where the given file opens by its bare name, unless it
 * already does. An empty result means success; otherwise it lists the places tried, separated by
 * commas.
 */
#include "platform/magazine_dir.h"

#include <cstdio>
#include <initializer_list>
#include <limits.h>
#include <string>
#include <unistd.h>

#ifndef MRV_INSTALL_DATADIR
#define MRV_INSTALL_DATADIR "/usr/local/share/morvane"
#endif

namespace {

bool Readable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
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
    // The root keeps its slash: "/mrv" gives "/", "/usr/bin/mrv" gives "/usr/bin".
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

std::string CurrentDir() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

} // namespace

std::string InstalledMagazineDir() {
    return MRV_INSTALL_DATADIR;
}

std::string FindMagazineDir(const char* file) {
    if (Readable(file)) return "";
    std::string looked = CurrentDir();
    std::string exe = ExecutableDir();
    // bin/../share/morvane also finds an installed tree that was moved.
    std::string relative = exe.empty() ? "" : exe + "/../share/morvane";
    for (const std::string& dir : {exe, relative, InstalledMagazineDir()}) {
        // With no program folder both exe and relative are empty, and would otherwise probe the
        // file in the root.
        if (dir.empty()) continue;
        // The chdir waits until the file has opened, so a failed search leaves the current
        // directory unchanged.
        if (Readable(dir + "/" + file) && chdir(dir.c_str()) == 0) return "";
        looked += ", " + dir;
    }
    return looked;
}
