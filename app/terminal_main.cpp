// mrv: the reader on the real terminal.
//
// Before the program starts: the command line (--help and --version; any
// other argument is ignored), a terminal that can show it, and the
// magazine's folder, which need not be the current one. After it ends: a
// missing content file is said once more on standard error, where the
// shell keeps it.
#include "program/article/datafile.h"
#include "app/magazine_dir.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "pc/sync.h"
#include "program/shell/PMAIN.h"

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

// The magazine took no arguments and ignored any it was given; so does mrv,
// but for --help and --version, which answer and end. The rest are named in
// one line on standard error, which the shell keeps, and the reader starts.
bool AnswerArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            Usage(stdout);
            return true;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("mrv (Morvane reader) %s\n", MRV_VERSION);
            return true;
        }
    }
    if (argc > 1) {
        std::fprintf(stderr, "mrv: takes no arguments but --help and --version; ignored:");
        // Control codes as '?': the note goes to the terminal.
        for (int i = 1; i < argc; ++i) {
            std::fputs(" '", stderr);
            for (const char* c = argv[i]; *c; ++c)
                std::fputc((unsigned char)*c < 0x20 || *c == 0x7F ? '?' : *c, stderr);
            std::fputc('\'', stderr);
        }
        std::fputc('\n', stderr);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerArguments(argc, argv)) return 0;
    const char* term = std::getenv("TERM");
    if (!term || !*term || !std::strcmp(term, "dumb")) {
        std::fprintf(stderr, "mrv: needs a terminal that can draw the screen (TERM is %s)\n",
                     term && *term ? term : "not set");
        return 1;
    }
    std::string searched = FindMagazineDir(datafile1);

    TerminalHost host;
    host.SetProgramDir(ProgramDir("MRV2.DAT"));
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
