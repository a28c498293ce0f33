// Key codes as getch gives them, shared by the menu loop and the article
// viewer. An extended key comes as 0 and then its scan code.
#pragma once

constexpr char kEsc = 27, kEnter = 13, kSpace = 32;
// Taken when no key is waiting; it matches nothing.
constexpr char kNoKey = '*';
// Second codes of the arrow keys.
constexpr char kLeft = 'K', kRight = 'M', kUp = 'H', kDown = 'P';
