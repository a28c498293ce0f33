#include "host/terminal/output_caps.h"

#include <curses.h>
#include <term.h>

OutputCaps OutputCapsOf(const TermDescription& d) {
    OutputCaps caps;
    // Without an entry nothing is known: erasing in colour, as every
    // terminal of the list but GNU screen does, and no repeat.
    if (!d.known && !d.tmux) return caps;
    caps.repeat = d.rep || d.tmux;
    caps.colourErase = d.bce || d.tmux || d.kitty;
    return caps;
}

TermDescription DescribeTerminal(const std::string& termName, bool tmux) {
    TermDescription d;
    d.tmux = tmux;
    if (termName.empty()) return d;
    d.kitty = termName == "xterm-kitty";
    // Read the entry only: no fd, so nothing about the terminal is asked.
    int err = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(termName.c_str(), -1, &err) != OK) {
        set_curterm(previous);
        return d;
    }
    d.known = true;
    d.bce = tigetflag(const_cast<char*>("bce")) > 0;
    char* rep = tigetstr(const_cast<char*>("rep"));
    d.rep = rep != nullptr && rep != reinterpret_cast<char*>(-1);
    TERMINAL* mine = set_curterm(previous);
    del_curterm(mine);
    return d;
}
