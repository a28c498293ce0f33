#include "host/terminal/output_caps.h"

#include <curses.h>
#include <term.h>

#include <string_view>

OutputCaps OutputCapsOf(const TermDescription& d) {
    OutputCaps caps;
    // Without an entry nothing is known: erasing in colour, as every
    // terminal of the list but GNU screen does, and no repeat.
    if (!d.known && !d.tmux) return caps;
    caps.repeat = d.rep || d.tmux;
    caps.colourErase = d.bce || d.tmux || d.kitty;
    caps.scroll = d.scroll || d.tmux;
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
    // The writer sends these very sequences: the entry must name them.
    auto is = [](const char* cap, std::string_view want) {
        char* v = tigetstr(const_cast<char*>(cap));
        return v != nullptr && v != reinterpret_cast<char*>(-1) && want == v;
    };
    d.scroll =
        is("csr", "\x1b[%i%p1%d;%p2%dr") && is("indn", "\x1b[%p1%dS") && is("rin", "\x1b[%p1%dT");
    TERMINAL* mine = set_curterm(previous);
    del_curterm(mine);
    return d;
}
