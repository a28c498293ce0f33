// What the start asks the terminal, and what its answers mean (measured
// answers of xterm, kitty and tmux are in the shared terminal notes).
//
// One round trip before the first frame: a 24-bit background set and asked
// back with DECRQSS, the cursor style asked with DECRQSS, the kitty keyboard
// flags asked, where the locale is not UTF-8 whether the terminal decodes
// UTF-8 anyway, and primary device attributes last, which every terminal
// answers, so its answer marks the end of the others.
#pragma once

#include <string>

// The questions; with askColour false the colour depth is already known.
// With askUtf8 one two-byte UTF-8 character is written at the start of the
// second row, the cursor position asked (CSI 6 n) and the row erased again.
std::string ProbeQuestions(bool askColour, bool askUtf8);


// A cursor position report's parameters, "row;col", read after the UTF-8
// character: column 2 says the terminal took both bytes as one character,
// column 3 that it shows one byte a cell. Unknown for anything else.
enum class Charset { Unknown, Utf8, EightBit };
Charset CharsetIn(const std::string& cpr);

// DECRQSS answer bodies, as between "ESC P" and "ESC \":
// "1$r0;48:2::1:2:3m" says the terminal kept the 24-bit colour we set;
// "1$r2 q" says its cursor style is 2. -1 where the answer is not one of
// these.
bool ConfirmsTrueColour(const std::string& dcs);
int CursorStyleIn(const std::string& dcs);
