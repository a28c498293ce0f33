#include "host/terminal/free_memory.h"

#include "term/tty.h"

#include <cstdio>
#include <sys/sysinfo.h>

namespace {

constexpr uint64_t kMemoryFigureMs = 1000;

// "MemAvailable:   12345678 kB" in /proc/meminfo, since Linux 3.14.
bool MemAvailable(uint64_t& bytes) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            bytes = uint64_t(kb) * 1024;
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

uint64_t Measure() {
    uint64_t bytes = 0;
    if (MemAvailable(bytes)) return bytes;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) return uint64_t(info.freeram) * info.mem_unit;
    return 0;
}

} // namespace

// The figure moves all the time with the rest of the machine; asked twice in
// a row (the two lines of one report) it must give the same count, so one
// measurement serves for a second.
uint64_t AvailableMemoryBytes() {
    static uint64_t bytes = 0, measuredAt = 0;
    static bool measured = false;
    uint64_t now = term::NowMs();
    if (!measured || now - measuredAt >= kMemoryFigureMs) {
        bytes = Measure();
        measuredAt = now;
        measured = true;
    }
    return bytes;
}
