#include "host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

TermDescription DescribeTerminal(const std::string& termName) {
    TermDescription d;
    if (termName.empty()) return d;
    // Read the entry only: no fd, so nothing about the terminal is asked.
    int err = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(termName.c_str(), -1, &err) != OK) {
        set_curterm(previous);
        return d;
    }
    d.known = true;
    d.bce = tigetflag(const_cast<char*>("bce")) > 0;
    TERMINAL* mine = set_curterm(previous);
    del_curterm(mine);
    return d;
}
