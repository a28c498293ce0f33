// ANSI logos and listings. Until they are built, choosing one returns to the
// menu screen at once.
#include "art/art.h"

#include "menu/menu.h"

void ShowAAscii() {
    DrawMainMenu();
}
int ShowAscii() {
    return -1;
}
