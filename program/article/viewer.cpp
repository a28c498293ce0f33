// The article viewer: the reader frame in 80x25 with the author, the title,
// 17 lines of text and how far in the reader is, scrolled by keys, by the
// UP and DOWN words of the bottom bar, by the strip in column 80 and by the
// mouse wheel.
//
// The loop polls the mouse, then the keyboard, and never waits, except for
// the pause after each page step of the strip, which would otherwise page
// through the whole article while the button is held.
#include "program/article/article.h"

#include "program/article/datafile.h"
#include "program/menu/menu.h"
#include "program/menu/tables.h"
#include "program/mouse/PMOUSE.h"
#include "console/console.h"
#include "program/screen/screens.h"
#include "program/shell/PMAIN.h"
#include "program/shell/keys.h"

#include <cstdint>

namespace program {

int currentline;
long percent;

namespace {

// The text window: rows 5 to 21, 80 columns, white on black.
constexpr int kTextRows = 17;
constexpr int kPageStep = kTextRows - 1;
constexpr int kTextTop = 5;
constexpr uint8_t kTextAttr = 0x0F;
constexpr int kBytesPerRow = 160;

// The header fields beside the frame's labels, and the percentage between
// "Read:" and its "%".
constexpr int kFieldColumn = 32;
constexpr int kAuthorRow = 2;
constexpr int kTitleRow = 3;
constexpr int kLowerCaseColour = MAGENTA;
constexpr int kOtherColour = LIGHTMAGENTA;
constexpr int kPercentColumn = 70;
constexpr int kPercentRow = 3;

// The strip in column 80: the block on row 1 until the end, then on row 2,
// drawn black on black. A press on row 3 scrolls a line.
constexpr int kStripColumn = 80;
constexpr int kStripTop = 1, kStripBottom = 2;
constexpr int kStripLineRow = 3;
constexpr unsigned char kBlock = 0xDB;
constexpr int kStripScale = 1;
constexpr unsigned kStripPauseMs = 100;

// The words of the bottom bar that act as buttons.
constexpr int kBarRow = 23;
constexpr int kEscLeft = 38, kEscRight = 40;
constexpr int kUpLeft = 52, kUpRight = 53;
constexpr int kDownLeft = 55, kDownRight = 58;

// The pointer: rows 2 to 24 while the viewer runs, starting on cell (11, 11);
// the menu screen's range again on the way back.
constexpr int kViewerMouseMinY = 8;
constexpr int kViewerMouseMaxY = 184;
constexpr int kViewerMouseStartX = 80;
constexpr int kViewerMouseStartY = 80;

constexpr int kRightButton = 2;

constexpr char kCtrlL = 12;

// The locals of ShowArticle, kept together so the steps of its loop can
// share them. Its done is its own: the menu loop's done stays untouched.
struct ViewerLocals {
    int done = 0;
    int mx = 0, my = 0, button = 0;
    int oldbutton = 0, oldmy = 0;
    int blkpos = 0;
    char ch = 0;
};
ViewerLocals v;

bool OnStrip(int my) {
    return my >= kStripTop && my <= kStripBottom;
}

// The share of the article at or above the window's bottom line; the top of
// an article longer than the window reads 0.
void PercentRule() {
    if (lastline > kTextRows && currentline == kTextRows)
        percent = 0;
    else
        percent = 100L * currentline / lastline;
}

void RedrawStep() {
    HideMouse();
    PercentRule();
    DrawPercent();
    DrawText();
    ShowMouse();
}

// Up and down stop at the ends without drawing. In an article shorter than
// the window they swap currentline between lastline and 17, drawing nothing
// either way.
void LineUp() {
    if (--currentline < kTextRows)
        currentline = kTextRows;
    else
        RedrawStep();
}

void LineDown() {
    if (++currentline > lastline)
        currentline = lastline;
    else
        RedrawStep();
}

void PageUp() {
    currentline -= kPageStep;
    if (currentline < kTextRows) currentline = kTextRows;
    RedrawStep();
}

void PageDown() {
    currentline += kPageStep;
    if (currentline > lastline) currentline = lastline;
    RedrawStep();
}

// A page a press of the strip, then a pause, whether it moved or not.
void StripPageUp() {
    if (currentline > kTextRows) PageUp();
    HideMouse();
    ShowMouse();
    delay(kStripPauseMs);
}

void StripPageDown() {
    if (currentline < lastline) PageDown();
    HideMouse();
    ShowMouse();
    delay(kStripPauseMs);
}

// Dragging the block: the window follows the strip row under the pointer
// while the buttons stay as they were and the pointer stays on the strip's
// rows, whatever its column. The keyboard waits meanwhile.
void Drag() {
    v.oldbutton = v.button;
    v.oldmy = v.my;
    do {
        GetTextMouseStatus(&v.mx, &v.my, &v.button);
        if (v.my != v.oldmy && OnStrip(v.my)) {
            v.oldmy = v.my;
            HideMouse();
            percent = long(v.my * 100 / kStripScale) - long(100 / kStripScale);
            currentline = int(percent * lastline / 100);
            if (currentline < kTextRows) currentline = kTextRows;
            if (currentline > lastline) currentline = lastline;
            if (lastline > kTextRows && currentline == kTextRows) percent = 0;
            if (percent < 0) percent = 0;
            if (percent > 100) percent = 100;
            DrawPercent();
            DrawText();
            ShowMouse();
        }
    } while (v.button == v.oldbutton && OnStrip(v.my));
}

void StripPress() {
    v.blkpos = int(percent * kStripScale / 100 + 1);
    if (v.my < v.blkpos)
        StripPageUp();
    else if (v.my > v.blkpos)
        StripPageDown();
    else if (lastline > kTextRows)
        Drag();
}

// The wheel scrolls as Up and Down do, three lines a notch, as terminals
// scroll for programs that do not read the mouse.
constexpr int kWheelLines = 3;

void WheelStep() {
    int notches = 0;
    GetMouseWheel(&notches);
    for (int i = 0; i < -notches * kWheelLines; ++i)
        LineUp();
    for (int i = 0; i < notches * kWheelLines; ++i)
        LineDown();
}

// Any button but the right one alone is a press; a held button acts again
// on every pass. The wheel is read just before the status.
void MouseStep() {
    WheelStep();
    GetTextMouseStatus(&v.mx, &v.my, &v.button);
    if (v.button == 0 || v.button == kRightButton) return;
    if (v.my == kBarRow && v.mx >= kUpLeft && v.mx <= kUpRight)
        LineUp();
    else if (v.my == kBarRow && v.mx >= kDownLeft && v.mx <= kDownRight)
        LineDown();
    else if (v.my == kBarRow && v.mx >= kEscLeft && v.mx <= kEscRight)
        v.done = 1;
    else if (v.mx == kStripColumn && v.my == kStripLineRow)
        LineDown();
    else if (v.mx == kStripColumn && OnStrip(v.my))
        StripPress();
}

void ExtendedKey(char scan) {
    switch (scan) {
    case kUp:
        LineUp();
        break;
    case kDown:
        LineDown();
        break;
    case kPgUp:
        if (currentline > kTextRows) PageUp();
        break;
    case kPgDn:
        if (currentline < lastline) PageDown();
        break;
    case kHome:
        if (currentline > kTextRows) {
            currentline = kTextRows;
            RedrawStep();
        }
        break;
    case kEnd:
        if (currentline < lastline) {
            currentline = lastline;
            RedrawStep();
        }
        break;
    default:
        break;
    }
}

void KeyStep() {
    v.ch = kbhit() ? char(getch()) : kNoKey;
    if (v.ch == kEsc || v.ch == kEnter || v.ch == kSpace || v.ch == kCtrlL)
        v.done = 1;
    else if (v.ch == 0)
        ExtendedKey(char(getch()));
}

// Each character in its own colour: lower-case letters magenta, every other
// byte light magenta. Control characters act as the console treats them.
void DrawField(const char* field, int row) {
    for (int i = 0; i < kFieldWidth; ++i) {
        unsigned char c = (unsigned char)field[i];
        textcolor(c >= 'a' && c <= 'z' ? kLowerCaseColour : kOtherColour);
        gotoxy(kFieldColumn + i, row);
        cprintf("%c", c);
    }
}

void OpenReader() {
    HideMouse();
    textmode(C80);
    clrscr();
    NormalText();
    ShowReader();
    SetMouseMinMaxY(kViewerMouseMinY, kViewerMouseMaxY);
    SetMousePosition(kViewerMouseStartX, kViewerMouseStartY);
    ShowMouse();
}

// The entry's number through all the menus in menu order.
void ComputeArticle() {
    article = 0;
    for (int i = 1; i < currentmenu; ++i)
        article += NumSelect[i - 1];
    article += currentselect;
}

// The first drawing of an opening: the header, which is drawn only here,
// then the strip, the percentage and the text.
void FirstDrawing() {
    HideMouse();
    textbackground(BLACK);
    DrawField(Title, kTitleRow);
    DrawField(Author, kAuthorRow);
    DrawPercent();
    DrawText();
    ShowMouse();
}

void CloseReader() {
    HideMouse();
    HighRes();
    SetMouseMinMaxY(kMenuMouseMinY, kMenuMouseMaxY);
    clrscr();
    DrawMainMenu();
    ShowMouse();
}

} // namespace

void ShowArticle() {
    v = ViewerLocals{};
    OpenReader();
    ComputeArticle();
    if (ReadInArticle() == -1) {
        // The menu screen with the report is up; give the pointer the menu
        // screen's rows again, toolbar included.
        SetMouseMinMaxY(kMenuMouseMinY, kMenuMouseMaxY);
        return;
    }
    currentline = kTextRows;
    if (lastline < currentline) currentline = lastline;
    PercentRule();
    FirstDrawing();
    do {
        MouseStep();
        KeyStep();
    } while (!v.done && v.button != kRightButton);
    CloseReader();
}

// Straight into video memory: 17 rows of 80 cells for every redraw. With
// fewer lines than the window the rows below are left as they are.
void DrawText() {
    textcolor(WHITE);
    textbackground(BLACK);
    int first = currentline - kPageStep;
    if (first < 1) first = 1;
    uint8_t* video = VideoMemory();
    for (int j = first, y = kTextTop; j <= currentline; ++j, ++y) {
        const unsigned char* ptr = reinterpret_cast<const unsigned char*>(Buffer[j - 1]);
        uint8_t* screen = video + (y - 1) * kBytesPerRow;
        for (int x = 0; x < kShownColumns; ++x) {
            screen[2 * x] = ptr[x];
            screen[2 * x + 1] = kTextAttr;
        }
    }
}

void DrawPercent() {
    textcolor(BLACK);
    textbackground(BLACK);
    long gy = percent * kStripScale / 100 + 1;
    for (int y = kStripTop; y <= kStripBottom; ++y) {
        gotoxy(kStripColumn, y);
        cprintf("%c", y == gy ? kBlock : ' ');
    }
    textcolor(WHITE);
    textbackground(BLACK);
    gotoxy(kPercentColumn, kPercentRow);
    cprintf("%3ld", percent);
}

} // namespace program
