// mrv: the reader on the real terminal.
//
// Before the program starts: the command line (only --help and --version),
// a terminal that can show it, and the magazine's folder, which need not be
// the current one. After it ends: a missing content file is said once more
// on standard error, where the shell keeps it.
#include "article/datafile.h"
#include "app/magazine_dir.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "shell/PMAIN.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace program;

#ifndef MRV_VERSION
#define MRV_VERSION "unknown"
#endif

namespace {

void Usage(FILE* to) {
    std::fprintf(to,
                 "Usage: mrv [--help | --version]\n"
                 "Reads issue #1 of the disk magazine Morvane in this terminal, which should be\n"
                 "at least 80 x 50. The magazine's files are looked for in the current folder,\n"
                 "then beside mrv, then in %s.\n",
                 InstalledMagazineDir().c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (argc == 2 && !std::strcmp(argv[1], "--help")) {
            Usage(stdout);
            return 0;
        }
        if (argc == 2 && !std::strcmp(argv[1], "--version")) {
            std::printf("mrv (Morvane reader) %s\n", MRV_VERSION);
            return 0;
        }
        // One of the two may stand alone; anything after it is one too many.
        bool known = !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "--version");
        if (known)
            std::fprintf(stderr, "mrv: unexpected argument '%s' after %s\n", argv[2], argv[1]);
        else
            std::fprintf(stderr, "mrv: unknown argument '%s'\n", argv[1]);
        Usage(stderr);
        return 2;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term || !std::strcmp(term, "dumb")) {
        std::fprintf(stderr, "mrv: needs a terminal that can draw the screen (TERM is %s)\n",
                     term && *term ? term : "not set");
        return 1;
    }
    std::string searched = FindMagazineDir(datafile1);

    TerminalHost host;
    if (!host.Start()) {
        std::fprintf(stderr, "mrv: needs a terminal on standard input and output\n");
        return 1;
    }
    pc::Reset();
    pc::SetHost(&host);
    int status = ProgramMain();
    pc::Finish();
    if (!searched.empty()) {
        // The report on the screen was drawn over by the title at once.
        std::fprintf(stderr, "mrv: ERROR: %s data file not found or can't read!\n", datafile1);
        std::fprintf(stderr, "mrv: looked in %s\n", searched.c_str());
    }
    return status;
}
