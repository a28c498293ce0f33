// Key codes as getch gives them, shared by the menu loop and the article
// viewer. An extended key comes as 0 and then its scan code, which is the
// PC keyboard's (pc/keyboard.h).
#pragma once

#include "pc/keyboard.h"

namespace program {

constexpr char kEsc = 27, kEnter = 13, kSpace = 32;
// Taken when no key is waiting; it matches nothing.
constexpr char kNoKey = '*';
// Second codes of the cursor keys and the paging keys.
constexpr char kLeft = char(keyboard::kLeft), kRight = char(keyboard::kRight),
               kUp = char(keyboard::kUp), kDown = char(keyboard::kDown);
constexpr char kPgUp = char(keyboard::kPgUp), kPgDn = char(keyboard::kPgDn),
               kHome = char(keyboard::kHome), kEnd = char(keyboard::kEnd);

} // namespace program
