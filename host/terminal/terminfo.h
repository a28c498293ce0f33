// What TERM's terminfo entry says, read with libtinfo (kept apart from the
// terminal kit's headers: ncurses declares a struct of the kit's name).
#pragma once

#include <string>

// known: the entry was found; bce: its flag (erasing fills with the
// current background).
struct TermDescription {
    bool known = false, bce = false;
};
TermDescription DescribeTerminal(const std::string& termName);
