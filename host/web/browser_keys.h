// The browser's keyboard events as the PC keyboard's codes for getch.
#pragma once

#include "pc/host.h"

#include <string_view>

// key is KeyboardEvent.key (UTF-8). Returns true for the keys the program
// reads: letters (code page 437's too), digits, Space, Enter, Esc,
// Backspace, the arrows, PgUp, PgDn, Home, End, and the Ctrl+letters the
// program acts on. Every other key is left to the browser (reload, tabs,
// find, print, copy, developer tools, Tab between the page's controls,
// the function keys), and the page does not keep it from the browser
// (docs/WEB.md).
bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, InputEvent& out);
