// Artwork: ANSI logos and listings played through the console driver, and VGA
// pictures shown by the picture viewer.
#pragma once

namespace program {

extern int pic;

void ShowAAscii();
int ShowAscii();
void ShowAPic();
void ShowVGA();

} // namespace program
