// PMAIN: the program's start, its title prompt, menu mode and the way out,
// and the state that every module shares.
#pragma once

namespace program {

// Menu-screen settings. They start with the values of the title screen's
// era; GoMenu1 puts the menu screen's values in place before anything of it
// is drawn (both sets of colours are in program/menu/menu.h).
extern int CENTERX, CENTERY, TBLOCY;
extern int TBNormF, TBHighF, TBNormB, TBHighB;
extern int SELNorm, SELHighF, SELHighB;

// Menu state: only the menu loop changes it; entry handlers read it.
extern int currentmenu, currentselect;
extern int done;
// The menu box drawn last, absolute inclusive cells.
extern int x1, y1, x2, y2;

struct MenuLoop;

// Menu mode begins: the menu-screen settings (GoMenu1), the handlers, the
// mouse with the menu screen's pointer range and start, the 80x50 screen,
// the menu screen drawn, and the pointer as the loop starts from it.
void EnterMenuMode(MenuLoop& loop);
void GoMenu1();
void InitVars();
void LowRes();
void HighRes();
void NormalText();

// The pointer's range on the menu screen, pixel rows 8-392: text rows 2-50,
// so the toolbar on the last row can be clicked. Every way back to the menu
// screen puts it back.
constexpr int kMenuMouseMinY = 8;
constexpr int kMenuMouseMaxY = 392;

// Error reports: "ERROR: " blinking light red on black, the message in light
// red, then white.
constexpr int kErrorLabelColour = 140;
constexpr int kErrorTextColour = 12;
constexpr int kAfterErrorColour = 15;
// Writes "ERROR: " at the cursor and leaves light red set for the message.
void ErrorLabel();

// The start-up values of every module's shared variables: the settings of
// the title screen's era, menu 1 with its first entry, article 1 at its first
// line, picture 1, no mouse, the article buffers empty, no handlers, no
// content file open (an open one is the caller's to close first). The
// program begins with it.
void InitGlobals();

// The program itself, run on whatever host is installed. Returns the exit
// status, always 0.
int ProgramMain();

} // namespace program
