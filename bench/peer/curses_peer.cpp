// The peer of the reader's screen output: an ncurses program that draws the
// same screens, cell by cell, and lets ncurses work out what to send for each
// change, as any curses program would.
//
//   bench_curses_peer [--idlok] FRAMES
//
// Draws the first frame of FRAMES at once, then one more frame for each byte
// read from the terminal ("R" draws it from scratch, as after a lost screen),
// writes peer::kFrameEnd after each, and ends after the last frame with the
// next byte. With --idlok ncurses may also scroll regions and insert or
// delete lines where that is cheaper.
#include "bench/peer/frames_file.h"

#define NCURSES_WIDECHAR 1
#include <ncurses.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Frame {
    peer::FrameHeader head;
    std::vector<peer::FrameCell> cells;
};

bool Load(const char* path, std::vector<Frame>& frames) {
    std::ifstream in(path, std::ios::binary);
    char magic[4];
    int32_t count = 0;
    if (!in.read(magic, 4) || std::memcmp(magic, peer::kMagic, 4) != 0) return false;
    if (!in.read(reinterpret_cast<char*>(&count), sizeof count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        Frame f;
        if (!in.read(reinterpret_cast<char*>(&f.head), sizeof f.head)) return false;
        f.cells.resize(size_t(f.head.cols) * size_t(f.head.rows));
        if (!in.read(reinterpret_cast<char*>(f.cells.data()),
                     std::streamsize(f.cells.size() * sizeof(peer::FrameCell))))
            return false;
        frames.push_back(std::move(f));
    }
    return !frames.empty();
}

void Draw(const Frame& f) {
    if (f.head.repaint) clearok(curscr, TRUE);
    for (int r = 0; r < f.head.rows && r < LINES; ++r)
        for (int c = 0; c < f.head.cols && c < COLS; ++c) {
            const peer::FrameCell& cell = f.cells[size_t(r * f.head.cols + c)];
            int pair = alloc_pair(cell.fg, cell.bg);
            attr_t attrs = 0;
            if (cell.attrs & peer::kBold) attrs |= A_BOLD;
            if (cell.attrs & peer::kReverse) attrs |= A_REVERSE;
            wchar_t text[2] = {wchar_t(cell.ch), 0};
            cchar_t cc;
            setcchar(&cc, text, attrs, 0, &pair);
            // The bottom-right cell is stored although the cursor cannot
            // move past it.
            mvwadd_wch(stdscr, r, c, &cc);
        }
    curs_set(f.head.cursorVisible ? 1 : 0);
    if (f.head.cursorVisible) wmove(stdscr, f.head.cursorRow, f.head.cursorCol);
    wnoutrefresh(stdscr);
    doupdate();
    if (write(1, peer::kFrameEnd, sizeof peer::kFrameEnd - 1) < 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    bool idl = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--idlok") == 0) {
        idl = true;
        ++arg;
    }
    std::vector<Frame> frames;
    if (arg >= argc || !Load(argv[arg], frames)) {
        std::fprintf(stderr, "usage: %s [--idlok] FRAMES (a frames file)\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    nonl();
    // No peeking at the input in the middle of an update: every frame is
    // drawn whole.
    typeahead(-1);
    idlok(stdscr, idl ? TRUE : FALSE);
    start_color();
    use_default_colors();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            char key = 0;
            if (read(0, &key, 1) != 1) break;
            if (key == 'R') frames[i].head.repaint = 1;
        }
        Draw(frames[i]);
    }
    char key = 0;
    if (read(0, &key, 1) < 0) {
    }
    endwin();
    return 0;
}
