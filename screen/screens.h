// The three built-in screen pictures: title screen, article reader frame and
// menu backdrop, each 80x50 cells compiled into the program.
#pragma once

void ShowOpen();   // mode 3, the title screen
void ShowReader(); // mode 3, the article reader frame
void Menu1();      // mode 64, the menu backdrop
