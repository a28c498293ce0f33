// The peer of the reader's screen output: an ncurses program that draws the
// same screens, cell by cell, and lets ncurses work out what to send for each
// change, as any curses program would.
//
//   bench_curses_peer [--idlok] [--every-cell] [--cycle] FRAMES
//
// Draws the first frame of FRAMES at once, then one more frame for each byte
// read from the terminal ("R" draws it from scratch, as after a lost screen),
// writes peer::kFrameEnd after each, and ends after the last frame with the
// next byte. Only the cells that changed since the frame before are put, as
// a curses program that knows what it changed does; with --every-cell every
// cell is put again each frame (ncurses then finds the changes itself). With
// --idlok ncurses may also scroll regions and insert or delete lines where
// that is cheaper. With --cycle the frames after the first are drawn again
// and again, one a key, until a 'q' (for the latency series).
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

bool operator==(const peer::FrameCell& a, const peer::FrameCell& b) {
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.attrs == b.attrs;
}

// prev: the frame drawn before (of the same size), whose unchanged cells are
// left alone; null: every cell put.
void Draw(const Frame& f, const Frame* prev) {
    if (f.head.repaint) clearok(curscr, TRUE);
    if (prev && (prev->head.cols != f.head.cols || prev->head.rows != f.head.rows)) prev = nullptr;
    for (int r = 0; r < f.head.rows && r < LINES; ++r)
        for (int c = 0; c < f.head.cols && c < COLS; ++c) {
            const size_t at = size_t(r * f.head.cols + c);
            const peer::FrameCell& cell = f.cells[at];
            if (prev && prev->cells[at] == cell) continue;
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
    bool idl = false, everyCell = false, cycle = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--idlok") == 0)
            idl = true;
        else if (std::strcmp(argv[arg], "--every-cell") == 0)
            everyCell = true;
        else if (std::strcmp(argv[arg], "--cycle") == 0)
            cycle = true;
        else
            break;
    }
    std::vector<Frame> frames;
    if (arg >= argc || !Load(argv[arg], frames)) {
        std::fprintf(stderr,
                     "usage: %s [--idlok] [--every-cell] [--cycle] FRAMES (a frames file)\n",
                     argv[0]);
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
        // A repaint puts every cell: curses starts from a cleared screen.
        bool all = everyCell || i == 0 || frames[i].head.repaint;
        Draw(frames[i], all ? nullptr : &frames[i - 1]);
    }
    char key = 0;
    if (cycle && frames.size() > 1) {
        size_t at = frames.size() - 1;
        while (read(0, &key, 1) == 1 && key != 'q') {
            size_t next = at + 1 < frames.size() ? at + 1 : 1;
            Draw(frames[next], everyCell ? nullptr : &frames[at]);
            at = next;
        }
    } else if (read(0, &key, 1) < 0) {
    }
    endwin();
    return 0;
}
