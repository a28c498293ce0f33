// PMAIN: the program from start to end.
//
// Start: open the content file, show the title screen, wait for Y or N.
// Menu mode: the menu-screen settings, the handlers, the mouse, the 80x50
// screen, then passes of the menu loop until Esc. The way out: a short pause
// of line feeds, the closing picture, and the two farewell lines on a clean
// 80x25 screen.
#include "program/shell/PMAIN.h"

#include "program/article/article.h"
#include "program/article/datafile.h"
#include "program/art/art.h"
#include "program/menu/menu.h"
#include "program/menu/tables.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/screen/screens.h"

#include <cstdio>
#include <cstring>

namespace program {

// Their start-up values are set by InitGlobals.
int CENTERX, CENTERY, TBLOCY;
int TBNormF, TBHighF, TBNormB, TBHighB;
int SELNorm, SELHighF, SELHighB;

int currentmenu, currentselect;
int done;
int x1, y1, x2, y2;

namespace {

// Where the pointer starts on the menu screen: text column 2, row 3.
constexpr int kMenuMouseStartX = 8;
constexpr int kMenuMouseStartY = 16;

// Where the title screen leaves room for the answer.
constexpr int kPromptX = 54;
constexpr int kPromptY = 23;

constexpr int kExitLineFeeds = 25;
constexpr int kExitLineFeedMs = 15;
constexpr int kClosingPicture = 9;

void ReportMissingDataFile() {
    dosprintf("\n");
    ErrorLabel();
    cprintf("%s data file not found or can't read!\n", datafile1);
    textcolor(kAfterErrorColour);
}

// Y or N, in either case. Every other code is read and dropped, the two codes
// of an extended key each on its own, so an extended key whose scan code is
// one of the four letters answers as that letter.
char AskReady() {
    char ch;
    do {
        ch = char(getch());
    } while (ch != 'y' && ch != 'Y' && ch != 'n' && ch != 'N');
    return ch;
}

void NoHandlers() {
    for (auto& row : Action)
        for (Handler& slot : row)
            slot = nullptr;
}

void PlaceMenuPointer() {
    SetMouseMinMaxY(kMenuMouseMinY, kMenuMouseMaxY);
    SetMousePosition(kMenuMouseStartX, kMenuMouseStartY);
}

void ExitSequence() {
    HideMouse();
    // Row 25 of the 50-row screen: these line feeds only walk the hidden
    // cursor down to the last row, a pause of about 375 ms.
    gotoxy(1, 25);
    for (int i = 0; i < kExitLineFeeds; ++i) {
        dosprintf("\n");
        delay(kExitLineFeedMs);
    }
    NormalText();
    clrscr();
    ShowMouse();
    if (dfp) {
        std::fclose(dfp);
        dfp = nullptr;
    }
    HideMouse();
    clrscr();
    _setcursortype(_NORMALCURSOR);
    pic = kClosingPicture;
    ShowVGA();
    HideMouse();
    LowRes();
    clrscr();
    _setcursortype(_NORMALCURSOR);
    dosprintf("Morvane (MRV) %c Issue #1\n", 0xFA);
    dosprintf("May the shaka be with you!\n\n");
}

} // namespace

void EnterMenuMode(MenuLoop& loop) {
    GoMenu1();
    textbackground(0);
    _setcursortype(_NOCURSOR);
    clrscr();
    InitVars();
    Mouse = InitMouse();
    PlaceMenuPointer();
    HighRes();
    // The mode switch may reset the driver's idea of the screen: set the
    // range and the position again.
    PlaceMenuPointer();
    ShowMouse();
    DrawMainMenu();
    GetTextMouseStatus(&loop.mx, &loop.my, &loop.button);
    loop.oldmx = loop.mx;
    loop.oldmy = loop.my;
}

void InitGlobals() {
    CENTERX = 40, CENTERY = 37, TBLOCY = 24;
    SetMenuColours(kStartColours);
    currentmenu = 1, currentselect = 1;
    done = 0;
    x1 = y1 = x2 = y2 = 0;
    dfp = nullptr;
    article = 1;
    currentline = 1;
    lastline = 0;
    percent = 0;
    std::memset(Buffer, 0, sizeof Buffer);
    std::memset(Title, 0, sizeof Title);
    std::memset(Author, 0, sizeof Author);
    pic = 1;
    Mouse = 0;
    reg = REGPACK{};
    NoHandlers();
}

void SetMenuColours(const MenuColours& c) {
    TBNormF = c.title, TBHighF = c.openTitle, TBNormB = c.titleBack, TBHighB = c.openTitleBack;
    SELNorm = c.entry, SELHighF = c.selected, SELHighB = c.selectedBack;
}

void GoMenu1() {
    CENTERX = 40;
    CENTERY = 36;
    TBLOCY = 50;
    SetMenuColours(kMenuScreenColours);
}

void InitVars() {
    NoHandlers();
    ClearBuffer();
    Action[0][0] = ShowArticle;
    Action[0][1] = ShowAAscii;
    Action[0][2] = ShowAAscii;
    for (int k = 0; k < NumSelect[1]; ++k)
        Action[1][k] = ShowAAscii;
    for (int k = 0; k < NumSelect[2]; ++k)
        Action[2][k] = ShowAPic;
}

void ErrorLabel() {
    textcolor(kErrorLabelColour);
    textbackground(BLACK);
    cprintf("ERROR: ");
    textcolor(kErrorTextColour);
}

void LowRes() {
    textmode(C80);
}
void HighRes() {
    textmode(C4350);
}

void NormalText() {
    dosprintf("\033[0;m");
    textcolor(LIGHTGRAY);
    textbackground(BLACK);
}

int ProgramMain() {
    InitGlobals();
    dfp = OpenRegularFile(datafile1);
    if (!dfp) ReportMissingDataFile();

    clrscr();
    ShowOpen();
    gotoxy(kPromptX, kPromptY);
    dosprintf("Yer' Choice: ");
    char ch = AskReady();
    if (ch == 'n' || ch == 'N') {
        _setcursortype(_NORMALCURSOR);
        return 0;
    }

    MenuLoop loop;
    EnterMenuMode(loop);
    while (!done)
        MenuPass(loop);

    ExitSequence();
    return 0;
}

} // namespace program
