// The browser's keyboard events as the PC keyboard's codes for getch.
#pragma once

#include "pc/host.h"

#include <string_view>

// key is KeyboardEvent.key (UTF-8). Returns false for keys a PC keyboard
// would not hand to getch, which the page then leaves to the browser.
bool DecodeBrowserKey(std::string_view key, bool ctrl, bool alt, bool shift, InputEvent& out);
