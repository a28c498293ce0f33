// The menu screen: the Action table of entry handlers, drawing, and one pass
// of the menu loop.
#pragma once

#include "program/menu/tables.h"
#include "console/console.h"

namespace program {

typedef void (*Handler)();

// The menu's colours, all in one place. The toolbar's titles and the menu's
// entries come in two sets: the start-up values, of the title screen's era,
// and the menu screen's, which GoMenu1 puts in place before anything of the
// menu screen is drawn (TBNormF ... SELHighB hold the set in force).
struct MenuColours {
    int title, openTitle, titleBack, openTitleBack; // TBNormF, TBHighF, TBNormB, TBHighB
    int entry, selected, selectedBack;              // SELNorm, SELHighF, SELHighB
};
constexpr MenuColours kStartColours{CYAN, LIGHTCYAN, BLACK, BLACK, DARKGRAY, LIGHTCYAN, LIGHTGRAY};
constexpr MenuColours kMenuScreenColours{LIGHTGRAY, WHITE,     BLACK, BLACK,
                                         BLACK,     LIGHTCYAN, LIGHTGRAY};
// Puts a set in force.
void SetMenuColours(const MenuColours& c);
// The box: a light grey panel, on which the entries that are not selected
// always stand, in a frame of light top and left edges and dark bottom and
// right ones.
constexpr int kMenuPanel = LIGHTGRAY;
constexpr int kMenuLightEdge = WHITE;
constexpr int kMenuDarkEdge = DARKGRAY;

// Slot [m - 1][k - 1] belongs to entry k of menu m; empty slots are null.
extern Handler Action[kMenus][kMenuSlots];

void DrawMainMenu();
void DrawToolBar();
void DrawMenu();
void PopUp();
void DrawMenuSelects();
void EraseMenu();

// The locals of main that the menu loop's pass works on; they keep their
// values from one pass to the next.
struct MenuLoop {
    char ch = 0;
    int mx = 0, my = 0, button = 0;
    int oldmx = 0, oldmy = 0, move = 0;
    int i = 0, y = 0;
};

// One pass: polls the mouse once and the keyboard once, never waits.
void MenuPass(MenuLoop& loop);

} // namespace program
