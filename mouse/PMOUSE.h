// PMOUSE: the program's interface to the DOS mouse driver (INT 33h).
//
// Every operation but InitMouse does nothing while Mouse is 0, leaving its
// out-parameters as they were, so callers give them starting values.
#pragma once

#include "pc/dos.h"

namespace program {

extern int Mouse;
extern REGPACK reg;

int InitMouse();
void MouseGraphicArrow();
void SetMouseMinMaxX(int Xmin, int Xmax);
void SetMouseMinMaxY(int Ymin, int Ymax);
void ShowMouse();
void HideMouse();
void GetMouseStatus(int* x, int* y, int* button);
void GetTextMouseStatus(int* x, int* y, int* button);
void SetMousePosition(int x, int y);
void GetMouseButtonPressInfo(int* button, int* buttonstatus, int* presses, int* x, int* y);
void GetMouseButtonReleaseInfo(int* button, int* buttonstatus, int* presses, int* x, int* y);
void GetMouseMotionCounters(int* xcounter, int* ycounter);
// The wheel's notches since the last call or status read, up negative; read
// it just before the status.
void GetMouseWheel(int* notches);
void SetMouseMickeyRatio(int x, int y);
void SetMouseProtectPosition(int x1, int y1, int x2, int y2);

} // namespace program
